#include "runtime/SceneFileWatcher.h"

#include "scene/NativePath.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace zem {

SceneFileWatcher::SceneFileWatcher(const ScenePath& path, const FileStamp& seen, QObject* parent)
    : QObject(parent), m_path(path.text()), m_seen(seen)
{
    m_folder = m_path.left(std::max<qsizetype>(1, m_path.lastIndexOf(u'/')));
    m_clock.start();
    m_watcher = new QFileSystemWatcher(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SceneFileWatcher::somethingChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SceneFileWatcher::somethingChanged);
    connect(m_timer, &QTimer::timeout, this, &SceneFileWatcher::fire);
    rewatch();
    // A change between the reading and this watch is one too.
    if (fileStamp(m_path) != m_seen)
        somethingChanged();
}

SceneFileWatcher::~SceneFileWatcher()
{
    unwatch(&m_fileWatch);
    unwatch(&m_folderWatch);
}

QStringList SceneFileWatcher::watched() const
{
    return m_watcher->files() + m_watcher->directories();
}

void SceneFileWatcher::markSeen()
{
    m_seen = fileStamp(m_path);
}

bool SceneFileWatcher::watch(Watch* watch, const QString& path, bool folder)
{
    const QByteArray native = encodeNativePath(path);
    if (QFile::encodeName(path) == native) {
        watch->name = path;
    } else {
        watch->fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
        if (watch->fd < 0)
            return false;
        watch->name = QStringLiteral("/proc/self/fd/") + QString::number(watch->fd);
    }
    if (m_watcher->addPath(watch->name))
        return true;
    unwatch(watch);
    return false;
}

void SceneFileWatcher::unwatch(Watch* watch)
{
    if (isWatched(*watch))
        m_watcher->removePath(watch->name);
    if (watch->fd >= 0)
        ::close(watch->fd);
    *watch = Watch();
}

bool SceneFileWatcher::isWatched(const Watch& watch) const
{
    return !watch.name.isEmpty() &&
           (m_watcher->files().contains(watch.name) || m_watcher->directories().contains(watch.name));
}

void SceneFileWatcher::rewatch()
{
    if (m_path.isEmpty())
        return;
    // A folder removed and made anew is watched anew.
    if (!isWatched(m_folderWatch)) {
        unwatch(&m_folderWatch);
        watch(&m_folderWatch, m_folder, true);
    }
    // A watch stays on the file it was made for: once another file has taken the name (renamed over
    // it, or made anew), the watch is made again for that one.
    const FileStamp now = fileStamp(m_path);
    const bool sameFile = now.device == m_watchedFile.device && now.inode == m_watchedFile.inode;
    if (isWatched(m_fileWatch) && now.exists && sameFile)
        return;
    unwatch(&m_fileWatch);
    if (now.exists && watch(&m_fileWatch, m_path, false))
        m_watchedFile = now;
}

void SceneFileWatcher::somethingChanged()
{
    rewatch();
    if (fileStamp(m_path) == m_seen)
        return; // another file of the folder, or nothing the file shows
    const qint64 now = m_clock.elapsed();
    if (!m_pending) {
        m_pending = true;
        m_firstChange = now;
    }
    m_lastChange = now;
    schedule(std::min(m_lastChange + m_timing.quietMs, m_firstChange + m_timing.maxWaitMs));
}

void SceneFileWatcher::retryLater(int delayMs)
{
    const qint64 now = m_clock.elapsed();
    if (!m_pending) {
        m_pending = true;
        m_firstChange = now;
        m_lastChange = now;
    }
    schedule(now + delayMs);
}

void SceneFileWatcher::schedule(qint64 dueAt)
{
    if (m_lastDue >= 0)
        dueAt = std::max(dueAt, m_lastDue + m_timing.minIntervalMs);
    m_timer->start(int(std::max<qint64>(0, dueAt - m_clock.elapsed())));
}

void SceneFileWatcher::fire()
{
    m_pending = false;
    m_lastDue = m_clock.elapsed();
    emit due();
}

} // namespace zem
