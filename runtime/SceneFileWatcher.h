#pragma once

#include "scene/ScenePath.h"
#include "sceneview/FileStamp.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace zem {

// Tells a scene window when its file has changed. It watches the file and its folder, so that a
// file written in place, replaced by renaming, deleted or made anew is seen; a change is what alters
// the file's stamp since the state last seen. A burst of changes gives one due() once the writer has
// paused for quietMs, or maxWaitMs after the first change of the burst when it does not pause; two
// due() are never less than minIntervalMs apart.
class SceneFileWatcher : public QObject {
    Q_OBJECT
public:
    struct Timing {
        int quietMs = 50;
        int maxWaitMs = 600;
        int minIntervalMs = 250;
    };

    // seen: the file's stamp before the state now shown was read.
    SceneFileWatcher(const ScenePath& path, const FileStamp& seen, QObject* parent = nullptr);
    ~SceneFileWatcher() override;

    QString path() const { return m_path; }
    void setTiming(const Timing& timing) { m_timing = timing; }

    // Takes the file's stamp now as the state about to be read: only changes after it count.
    void markSeen();
    // due() once more after delayMs (and the least interval), although nothing changed: the file was
    // busy.
    void retryLater(int delayMs);

    // The file and folder the platform watches now (empty when it cannot watch them).
    QStringList watched() const;

signals:
    void due();

private:
    // What the platform watch is on: the name itself, or, for a name Qt would not pass on with its
    // bytes, a descriptor of the file or folder by the name /proc/self/fd/N.
    struct Watch {
        QString name;
        int fd = -1;
    };
    bool watch(Watch* watch, const QString& path, bool folder);
    void unwatch(Watch* watch);
    bool isWatched(const Watch& watch) const;
    void somethingChanged();
    void rewatch();
    void schedule(qint64 dueAt);
    void fire();

    QString m_path;   // absolute
    QString m_folder; // absolute
    FileStamp m_seen;
    Watch m_folderWatch;
    Watch m_fileWatch;
    FileStamp m_watchedFile; // the file the watch is on: a replaced file needs a new watch
    Timing m_timing;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    bool m_pending = false;
    qint64 m_firstChange = 0;
    qint64 m_lastChange = 0;
    qint64 m_lastDue = -1;
};

} // namespace zem
