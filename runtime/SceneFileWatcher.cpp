#include "runtime/SceneFileWatcher.h"

#include "platform/log/ErrorLog.h"
#include "scene/NativePath.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Which file or folder a path leads to now; false when it leads to nothing of that kind.
bool identify(const QString& path, bool folder, quint64* device, quint64* inode)
{
    struct stat info {};
    if (::stat(encodeNativePath(path).constData(), &info) != 0 ||
        (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)))
        return false;
    *device = quint64(info.st_dev);
    *inode = quint64(info.st_ino);
    return true;
}

// How often the watch follows folders that are being made while it looks, at most.
constexpr int kMaxRounds = 16;

QString parentFolder(const QString& folder)
{
    return folder.left(std::max<qsizetype>(1, folder.lastIndexOf(u'/')));
}

} // namespace

SceneFileWatcher::SceneFileWatcher(const ScenePath& path, const FileStamp& seen, const Timing& timing, QObject* parent)
    : QObject(parent), m_path(path.text()), m_seen(seen), m_timing(timing)
{
    m_folder = parentFolder(m_path);
    m_clock.start();
    m_watcher = new QFileSystemWatcher(this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_poll = new QTimer(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SceneFileWatcher::somethingChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SceneFileWatcher::somethingChanged);
    connect(m_timer, &QTimer::timeout, this, &SceneFileWatcher::fire);
    connect(m_poll, &QTimer::timeout, this, &SceneFileWatcher::somethingChanged);
    rewatch();
    // A change between the reading and this watch is one too.
    if (fileStamp(m_path) != m_seen)
        somethingChanged();
}

SceneFileWatcher::~SceneFileWatcher()
{
    unwatch(&m_fileWatch);
    unwatch(&m_folderWatch);
    unwatch(&m_parentWatch);
}

QStringList SceneFileWatcher::watched() const
{
    return m_watcher->files() + m_watcher->directories();
}

bool SceneFileWatcher::isPolling() const
{
    return m_poll->isActive();
}

void SceneFileWatcher::markSeen()
{
    m_seen = fileStamp(m_path);
}

bool SceneFileWatcher::watch(Watch* watch, const QString& path, bool folder)
{
    if (!identify(path, folder, &watch->device, &watch->inode))
        return false;
    watch->path = path;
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
    // Qt drops a path by itself once the file is deleted, so the name may no longer be watched
    // although it is still held here.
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

// Keeps a watch on that folder, and only as long as the name leads to the folder it was made for:
// a watch follows a folder renamed away. False when the folder is there and cannot be watched.
bool SceneFileWatcher::watchFolder(Watch* watch, const QString& folder)
{
    quint64 device = 0;
    quint64 inode = 0;
    if (!identify(folder, true, &device, &inode)) {
        unwatch(watch);
        return true;
    }
    if (isWatched(*watch) && watch->path == folder && watch->device == device && watch->inode == inode)
        return true;
    unwatch(watch);
    return this->watch(watch, folder, true) || !identify(folder, true, &device, &inode);
}

QString SceneFileWatcher::nearestFolder() const
{
    quint64 device = 0;
    quint64 inode = 0;
    QString folder = m_folder;
    while (folder != u"/" && !identify(folder, true, &device, &inode))
        folder = parentFolder(folder);
    return folder;
}

bool SceneFileWatcher::watchFolders(const QString& folder)
{
    // The folder that goes or comes back takes the watch of its place, or gives its own up to it:
    // the same folder cannot be watched twice.
    const QString parent = parentFolder(folder);
    if (m_parentWatch.path == folder || m_folderWatch.path == parent)
        std::swap(m_folderWatch, m_parentWatch);
    if (!watchFolder(&m_folderWatch, folder))
        return false;
    // Without it (a folder this user may not read), only a rename of the folder goes unseen.
    if (folder != u"/")
        watchFolder(&m_parentWatch, parent);
    else
        unwatch(&m_parentWatch);
    return true;
}

void SceneFileWatcher::rewatch()
{
    if (m_path.isEmpty() || isPolling())
        return;
    // The file's folder, or while it is gone the nearest folder above it, which sees it made anew;
    // and the folder holding that, which sees it renamed away. A folder made between the look and
    // the watch is one the watch never sees made: look again until the two agree.
    QString folder = nearestFolder();
    for (int round = 0;; ++round) {
        if (!watchFolders(folder)) {
            startPolling();
            return;
        }
        const QString now = nearestFolder();
        if (now == folder || round == kMaxRounds)
            break;
        folder = now;
    }
    // A watch stays on the file it was made for: once another file has taken the name (renamed over
    // it, or made anew), the watch is made again for that one.
    const FileStamp now = fileStamp(m_path);
    const bool sameFile = now.device == m_fileWatch.device && now.inode == m_fileWatch.inode;
    if (isWatched(m_fileWatch) && now.exists && sameFile)
        return;
    unwatch(&m_fileWatch);
    if (now.exists && !watch(&m_fileWatch, m_path, false) && fileStamp(m_path).exists)
        startPolling();
}

void SceneFileWatcher::startPolling()
{
    if (isPolling())
        return;
    // The watches made so far would only add to the same stamps.
    unwatch(&m_fileWatch);
    unwatch(&m_folderWatch);
    unwatch(&m_parentWatch);
    m_poll->start(m_timing.pollMs);
    ErrorLog::append(u"Scene "_s, m_path,
                     u" is followed by looking at it every %1 s: the system gives no file watch for it..."_s.arg(
                         m_timing.pollMs / 1000.0));
}

void SceneFileWatcher::somethingChanged()
{
    // Comes before the stamp is read, so that a change after that reading already meets a watch on
    // the present file.
    rewatch();
    if (fileStamp(m_path) == m_seen)
        return; // another file of the folder, or nothing the file shows
    const qint64 now = m_clock.elapsed();
    if (!m_pending) {
        m_pending = true;
        m_firstChange = now;
    }
    m_lastChange = now;
    // With 50 and 600, changes at 0, 40 and 80 are due at 130. If they go on until 580, the quiet
    // time would give 630, but the limit holds it to 600.
    schedule(std::min(m_lastChange + m_timing.quietMs, m_firstChange + m_timing.maxWaitMs));
}

void SceneFileWatcher::retryLater(int delayMs)
{
    const qint64 now = m_clock.elapsed();
    // Opening a burst here lets a real change during the delay set the timer anew, possibly to an
    // earlier time.
    if (!m_pending) {
        m_pending = true;
        m_firstChange = now;
        m_lastChange = now;
    }
    schedule(now + delayMs);
}

void SceneFileWatcher::schedule(qint64 dueAt)
{
    // m_lastDue is -1 until the first due(). With an interval of 250 and a due() at 1000, a
    // request for 1150 moves to 1250.
    if (m_lastDue >= 0)
        dueAt = std::max(dueAt, m_lastDue + m_timing.minIntervalMs);
    m_timer->start(int(std::max<qint64>(0, dueAt - m_clock.elapsed())));
}

void SceneFileWatcher::fire()
{
    // Both are set before the signal, so that a slot may call retryLater at once and open a new
    // burst.
    m_pending = false;
    m_lastDue = m_clock.elapsed();
    emit due();
}

} // namespace zem
