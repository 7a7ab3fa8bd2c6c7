/*
 * Opens a scene file read-only, tries without waiting to take an exclusive flock on that
 * descriptor, and hands the descriptor to an object that closes it when destroyed. On the way from
 * opening to locking, each exit either closes the descriptor or gives it to the returned object.
 * The same descriptor later shows whether the path still leads to the file that was opened.
 */
#include "editor/SceneEditLock.h"

#include "scene/SceneFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// File systems whose flock is emulated with byte-range locks on the whole file (nfs(5), mount.cifs(8)).
bool isNetworkMount(int fd)
{
    constexpr unsigned long kNfs = 0x6969;
    constexpr unsigned long kSmb = 0x517B;
    constexpr unsigned long kCifs = 0xFF534D42;
    constexpr unsigned long kSmb2 = 0xFE534D42;
    struct statfs info {};
    // A failed query counts as a local file system, so flock is still tried.
    if (::fstatfs(fd, &info) != 0)
        return false;
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == kNfs || type == kSmb || type == kCifs || type == kSmb2;
}

} // namespace

SceneEditLock::SceneEditLock(ScenePath path, int fd, bool locked) : m_path(std::move(path)), m_fd(fd), m_locked(locked)
{
}

SceneEditLock::~SceneEditLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<SceneEditLock> SceneEditLock::acquire(const ScenePath& path, Outcome* outcome, QString* error)
{
    // The new object takes over fd, so it must not be closed after this call; -1 means there is
    // nothing to keep open.
    auto unlocked = [&](int fd) {
        *outcome = Outcome::NotLocked;
        return std::unique_ptr<SceneEditLock>(new SceneEditLock(path, fd, false));
    };
    if (path.isEmpty())
        return unlocked(-1);
    // Never waits: a FIFO opened without O_NONBLOCK would wait for a writer.
    const int fd = ::open(path.native().constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return unlocked(-1);
    struct stat info {};
    // A read-only open also succeeds on directories and FIFOs, so the type is checked on the
    // descriptor itself, which stays with one file even if the path changes.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return unlocked(-1);
    }
    if (isNetworkMount(fd))
        return unlocked(fd);
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        *outcome = Outcome::Locked;
        return std::unique_ptr<SceneEditLock>(new SceneEditLock(path, fd, true));
    }
    // flock belongs to the open file description, so a second acquire within the same process ends
    // here too.
    if (errno == EWOULDBLOCK) {
        ::close(fd);
        *outcome = Outcome::HeldElsewhere;
        if (error)
            *error = heldElsewhereText(path.text());
        return nullptr;
    }
    // A file system without flock (ENOLCK, EINVAL): edited without the lock, as before.
    return unlocked(fd);
}

bool SceneEditLock::pathStillNamesFile() const
{
    if (m_fd < 0)
        return true;
    struct stat opened {};
    struct stat named {};
    if (::fstat(m_fd, &opened) != 0)
        return true;
    if (::stat(m_path.native().constData(), &named) != 0)
        return false;
    // An inode number is unique only within its device, so both must match. The open descriptor
    // keeps the inode from being reused, so a replacement file cannot match by chance.
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QString SceneEditLock::heldElsewhereText(const QString& path)
{
    return u"%1 is already being edited in another ZEM Desktop Scene Editor. Only one editor at a time can "
           "change a scene file, so that neither overwrites the other's layout. Close the other editor first, "
           "or edit a copy of the file."_s.arg(quotedPath(path));
}

} // namespace zem
