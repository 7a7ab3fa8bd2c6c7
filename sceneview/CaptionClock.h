#pragma once

#include "sceneview/CaptionPeriod.h"

#include <QDateTime>
#include <QObject>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace zem {

// The tick of a window's time/date captions. It wakes only when a caption can change: just after
// the next boundary of its period (each second, minute, ...), and at once when the system clock is
// set or the time zone changes. On Linux one timerfd on the real-time clock, armed for the absolute
// boundary with TFD_TIMER_CANCEL_ON_SET, does both; elsewhere a single-shot timer does the first.
class CaptionClock : public QObject {
    Q_OBJECT
public:
    // zoneFile: the file that names the system's time zone.
    explicit CaptionClock(QObject* parent = nullptr, const QString& zoneFile = QStringLiteral("/etc/localtime"));
    ~CaptionClock() override;

    void setPeriod(CaptionPeriod period);
    CaptionPeriod period() const { return m_period; }
    void start();
    void stop();
    bool isActive() const { return m_active; }
    // When the next tick is due; invalid while stopped.
    QDateTime nextTick() const { return m_next; }

signals:
    void timeout();

private:
    void arm();
    void fired();
    void zoneMayHaveChanged();

    CaptionPeriod m_period = CaptionPeriod::Second;
    bool m_active = false;
    QDateTime m_next;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_fallback = nullptr;
    QFileSystemWatcher* m_zoneWatch = nullptr;
    QString m_zoneFile;
    QString m_zoneSeen;
};

} // namespace zem
