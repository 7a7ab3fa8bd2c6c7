/*
 * Emits timeout() shortly after each caption boundary that nextCaptionChange gives for the period,
 * and when the time zone file changes. start() sets up the timer and the zone watch, arm()
 * schedules a single wake-up, and fired() schedules the next one before it emits. On Linux the
 * wake-up comes from a timerfd on the real-time clock, elsewhere or on failure from a QTimer.
 */
#include "sceneview/CaptionClock.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/timerfd.h>
#endif

using namespace Qt::StringLiterals;

namespace zem {

namespace {
// A tick comes this long after the boundary, so the clock read in the handler is past it.
constexpr qint64 kAfterBoundaryMs = 2;

// A fingerprint of the zone file; the link target is part of it so that a switch between zones
// shows even when size and time agree.
QString zoneStamp(const QString& zoneFile)
{
    const QFileInfo info(zoneFile);
    return info.symLinkTarget() + u'|' + QString::number(info.size()) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}
} // namespace

CaptionClock::CaptionClock(QObject* parent, const QString& zoneFile) : QObject(parent), m_zoneFile(zoneFile) {}

CaptionClock::~CaptionClock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void CaptionClock::setPeriod(CaptionPeriod period)
{
    if (period == m_period)
        return;
    // While stopped, the period is only remembered; start() arms with it.
    m_period = period;
    if (m_active)
        arm();
}

void CaptionClock::start()
{
    if (m_active)
        return;
    m_active = true;
#if defined(Q_OS_LINUX)
    // Made once and kept through stop() and later starts. It is non-blocking so that the read in
    // fired() cannot hang the event loop.
    if (m_fd < 0 && !m_fallback) {
        m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
            connect(m_notifier, &QSocketNotifier::activated, this, &CaptionClock::fired);
        }
    }
#endif
    if (m_fd < 0 && !m_fallback) {
        m_fallback = new QTimer(this);
        m_fallback->setSingleShot(true);
        m_fallback->setTimerType(Qt::PreciseTimer);
        connect(m_fallback, &QTimer::timeout, this, &CaptionClock::fired);
    }
    if (!m_zoneWatch) {
        // The link is replaced, not written, when the zone changes: watch its folder as well.
        m_zoneWatch = new QFileSystemWatcher(this);
        if (QFileInfo::exists(m_zoneFile))
            m_zoneWatch->addPath(m_zoneFile);
        m_zoneWatch->addPath(QFileInfo(m_zoneFile).absolutePath());
        connect(m_zoneWatch, &QFileSystemWatcher::fileChanged, this, &CaptionClock::zoneMayHaveChanged);
        connect(m_zoneWatch, &QFileSystemWatcher::directoryChanged, this, &CaptionClock::zoneMayHaveChanged);
        // Taken anew at each start, because stop() deletes the watch and changes in between go
        // unreported.
        m_zoneSeen = zoneStamp(m_zoneFile);
    }
    if (m_notifier)
        m_notifier->setEnabled(true);
    arm();
}

void CaptionClock::stop()
{
    m_active = false;
    m_next = QDateTime();
#if defined(Q_OS_LINUX)
    if (m_fd >= 0) {
        // An all-zero time disarms a timerfd.
        const itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
    }
#endif
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_fallback)
        m_fallback->stop();
    delete m_zoneWatch;
    m_zoneWatch = nullptr;
}

void CaptionClock::arm()
{
    if (!m_active)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime boundary = nextCaptionChange(now, m_period);
    if (!boundary.isValid()) {
        m_next = QDateTime();
        return;
    }
    m_next = boundary.addMSecs(kAfterBoundaryMs);
#if defined(Q_OS_LINUX)
    if (m_fd >= 0) {
        const qint64 ms = m_next.toMSecsSinceEpoch();
        itimerspec when{};
        when.it_value.tv_sec = time_t(ms / 1000);
        // The remainder becomes nanoseconds: 12345 ms is 12 s and 345,000,000 ns.
        when.it_value.tv_nsec = long(ms % 1000) * 1'000'000;
        // The time is absolute, and setting the system clock cancels the wait and makes the
        // descriptor readable, so fired() runs then too. If the call fails, the QTimer below takes
        // over.
        if (::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0)
            return;
    }
#endif
    if (!m_fallback) {
        m_fallback = new QTimer(this);
        m_fallback->setSingleShot(true);
        m_fallback->setTimerType(Qt::PreciseTimer);
        connect(m_fallback, &QTimer::timeout, this, &CaptionClock::fired);
    }
    // QTimer wants a delay, not a moment. A boundary already past gives 0, and the cap of 24
    // hours, 86,400,000 ms, fits an int; a boundary further off brings an early tick, after which
    // fired() arms again.
    m_fallback->start(int(qBound(qint64(0), now.msecsTo(m_next), qint64(24) * 3600 * 1000)));
}

void CaptionClock::fired()
{
#if defined(Q_OS_LINUX)
    if (m_fd >= 0) {
        // Expirations, or ECANCELED when the clock was set: either way the captions are due.
        std::uint64_t expirations = 0;
        // The read clears the descriptor's readiness; without it the notifier would fire over and
        // over.
        [[maybe_unused]] const ssize_t read = ::read(m_fd, &expirations, sizeof expirations);
    }
#endif
    if (!m_active)
        return;
    // Armed before emitting, so a handler that calls stop() or setPeriod() has the last word.
    arm();
    emit timeout();
}

void CaptionClock::zoneMayHaveChanged()
{
    const QString stamp = zoneStamp(m_zoneFile);
    // The folder watch also reports changes to other files there; an unchanged stamp filters those
    // out.
    if (stamp == m_zoneSeen || !m_active)
        return;
    m_zoneSeen = stamp;
    // With TZ unset, the C library looks at the zone file again each time local time is asked for.
    arm();
    emit timeout();
}

} // namespace zem
