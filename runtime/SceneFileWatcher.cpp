#include "runtime/SceneFileWatcher.h"

#include "scene/SceneFiles.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

namespace zem {

SceneFileWatcher::SceneFileWatcher(const QString& path, const FileStamp& seen, QObject* parent)
    : QObject(parent), m_path(absoluteScenePath(path)), m_seen(seen)
{
    m_folder = QFileInfo(m_path).absolutePath();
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

SceneFileWatcher::~SceneFileWatcher() = default;

QStringList SceneFileWatcher::watched() const
{
    return m_watcher->files() + m_watcher->directories();
}

void SceneFileWatcher::markSeen()
{
    m_seen = fileStamp(m_path);
}

void SceneFileWatcher::rewatch()
{
    if (m_path.isEmpty())
        return;
    if (!m_watcher->directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        m_watcher->addPath(m_folder);
    // A watch stays on the file it was made for: once another file has taken the name (renamed over
    // it, or made anew), the watch is made again for that one.
    const FileStamp now = fileStamp(m_path);
    const bool watching = m_watcher->files().contains(m_path);
    const bool sameFile = now.device == m_watchedFile.device && now.inode == m_watchedFile.inode;
    if (watching && (!now.exists || sameFile))
        return;
    if (watching)
        m_watcher->removePath(m_path);
    if (now.exists && m_watcher->addPath(m_path))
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
