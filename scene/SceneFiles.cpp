/*
 * Probes a scene file with plain system calls, and turns a failed SQLite call into a message and a
 * cause. The probes look at what kind of file a name leads to and at its leading bytes, and keep
 * nothing between calls. On the failure side, sqliteFailure tries the side files first, then a
 * journal left half-done, then the cause sqliteFailureCause derives from the connection's last
 * error. It must therefore run before another call on that connection replaces the error.
 */
#include "scene/SceneFiles.h"

#include "scene/TemporaryScene.h"
#include "scene/UpgradeNote.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace zem {

QString quotedPath(const QString& path)
{
    return u'"' + path + u'"';
}

QString systemErrorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// stat follows symbolic links, so a link to a regular file passes and a dangling one counts as
// missing. The answer holds only for the moment of the call, so readFileHead tests again on its
// open descriptor.
Result<void> checkRegularFile(const ScenePath& path)
{
    struct stat info {};
    if (::stat(path.native().constData(), &info) != 0) {
        // Saved at once, since building the message may make calls that overwrite errno.
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            return Failure{u"%1 does not exist."_s.arg(path.quoted()), FailureCause::Missing};
        return Failure{u"Cannot open %1: %2."_s.arg(path.quoted(), systemErrorText(err))};
    }
    if (S_ISDIR(info.st_mode))
        return Failure{u"%1 is a folder, not a scene file."_s.arg(path.quoted()), FailureCause::NotAScene};
    if (!S_ISREG(info.st_mode))
        return Failure{u"%1 is not a regular file, so it cannot be a scene file."_s.arg(path.quoted()),
                       FailureCause::NotAScene};
    return {};
}

// False covers a lock held through another open of the file as well as any other flock error; a
// signal only repeats the attempt.
bool lockNow(int fd)
{
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

QString fileKindText(unsigned int mode)
{
    if (S_ISFIFO(mode))
        return u"a named pipe"_s;
    if (S_ISDIR(mode))
        return u"a folder"_s;
    if (S_ISLNK(mode))
        return u"a symbolic link"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"a device"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    return u"no regular file"_s;
}

QString sideFileProblem(const ScenePath& path)
{
    static const struct {
        const char* suffix;
        const char* role;
    } sides[] = {{"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "write-ahead index"}};
    for (const auto& side : sides) {
        struct stat info {};
        // lstat does not follow links, so even a link to a regular file is refused, unlike in
        // checkRegularFile. A failed lstat counts as no side file.
        if (::lstat((path.native() + side.suffix).constData(), &info) != 0 || S_ISREG(info.st_mode))
            continue;
        return u"%1 is %2, not a file. The scene %3 keeps its %4 under that name, so it cannot be opened while "
               "that is there: remove it and try again."_s.arg(quotedPath(path.text() + QLatin1String(side.suffix)),
                                                               fileKindText(info.st_mode), path.quoted(),
                                                               QLatin1String(side.role));
    }
    return {};
}

Result<QByteArray> readFileHead(const ScenePath& path, qint64 maxBytes)
{
    auto failed = [&path](int err) {
        return Failure{u"Cannot read %1: %2."_s.arg(path.quoted(), systemErrorText(err)),
                       err == ENOENT ? FailureCause::Missing : FailureCause::Other};
    };
    // O_NONBLOCK lets a FIFO without a writer open at once, and O_NOCTTY keeps a terminal from
    // becoming the controlling one. fstat then judges the file actually opened, whatever the name
    // leads to by now.
    const int fd = ::open(path.native().constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return failed(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failure{u"%1 is %2, not a file."_s.arg(path.quoted(), fileKindText(info.st_mode)),
                       FailureCause::NotAScene};
    }
    QByteArray head(maxBytes, Qt::Uninitialized);
    qsizetype got = 0;
    // read may return fewer bytes than asked, so it is repeated until maxBytes or the end of the
    // file. A 40-byte file asked for 100 gives 40 bytes and an empty file none, both as success:
    // callers must check the size.
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, head.data() + got, std::size_t(maxBytes - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return failed(err);
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    return head;
}

bool isHotJournalError(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY;
}

QString hotJournalText(const QString& path)
{
    const ScenePath scene(path);
    // The most specific explanation wins: a leftover TemporaryScene recognises, then the program
    // the upgrade note names, and an interrupted save when neither has an answer.
    if (const QString leftover = TemporaryScene::leftoverText(scene); !leftover.isEmpty())
        return leftover;
    const QString upgrader = UpgradeNote::program(scene);
    if (upgrader == u"zemscene")
        return u"%1 was left half-changed: \"zemscene upgrade\" stopped in the middle of upgrading it. Run "
               "\"zemscene upgrade %2\" again, which first undoes the half-made change, and then try again."_s.arg(
                   scene.quoted(), scene.text());
    if (!upgrader.isEmpty())
        return u"%1 was left half-changed: the scene editor stopped in the middle of upgrading it to the current "
               "format. Open it once in the scene editor, which undoes the half-made change, and then try again."_s.arg(
                   scene.quoted());
    return u"%1 was left half-saved: the scene editor stopped in the middle of saving it. Open it once in "
           "the scene editor, which finishes the repair, and then try again."_s.arg(scene.quoted());
}

FailureCause sqliteFailureCause(sqlite3* db)
{
    if (!db)
        return FailureCause::Other;
    const int code = sqlite3_extended_errcode(db);
    // The low byte is the general code, the higher bits the detail. SQLITE_READONLY_DBMOVED is
    // 1032, or 8 + 4 * 256, so its low byte is 8, SQLITE_READONLY: tested after that general case,
    // a moved file would be reported as read-only.
    const int primary = code & 0xff;
    // The name no longer leads to the file the connection has open.
    if (code == SQLITE_READONLY_DBMOVED)
        return FailureCause::Missing;
    if (primary == SQLITE_FULL)
        return FailureCause::DiskFull;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return FailureCause::Locked;
    // A short read shares its low byte with every other SQLITE_IOERR, so the full code has to pick
    // it out before the errno cases.
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || code == SQLITE_IOERR_SHORT_READ)
        return FailureCause::Damaged;
    if (primary == SQLITE_READONLY)
        return FailureCause::ReadOnly;
    // The system's errno only tells of the call that failed when SQLite failed in a system call.
    if (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)
        return FailureCause::Other;
    switch (sqlite3_system_errno(db)) {
    case ENOSPC:
    case EDQUOT:
        return FailureCause::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        // A journal that cannot be made beside the file, or a file that can no longer be written.
        return FailureCause::ReadOnly;
    case ENOENT:
        return FailureCause::Missing;
    default:
        return FailureCause::Other;
    }
}

Failure sqliteFailure(sqlite3* db, const QString& path, const QString& verb)
{
    // A journal that is no file reads to SQLite as one it cannot open, or as a save left half-done.
    if (const QString side = sideFileProblem(ScenePath(path)); !side.isEmpty())
        return {side, FailureCause::Other};
    if (db && isHotJournalError(db))
        return {hotJournalText(path), FailureCause::Damaged};
    // Without a connection, as when SQLite could not allocate one, the cause is Other and the
    // reason becomes "out of memory".
    const FailureCause cause = sqliteFailureCause(db);
    QString reason;
    switch (cause) {
    case FailureCause::Missing:
        reason = sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED
                     ? u"the file was deleted or moved while it was open"_s
                     : u"the file or its folder is no longer there"_s;
        break;
    case FailureCause::DiskFull:
        reason = u"the disk is full"_s;
        break;
    case FailureCause::ReadOnly:
        reason = u"the file or its folder is read-only"_s;
        break;
    case FailureCause::Locked:
        // Still locked once the busy timeout has run out: another program holds a write transaction.
        return {u"%1 %2: another program is in the middle of changing it. Try again once it has finished."_s.arg(
                    verb, quotedPath(path)),
                cause};
    default:
        reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
        break;
    }
    // One arg call fills all three places, so a path that itself contains "%3" is not substituted
    // again.
    return {u"%1 %2: %3."_s.arg(verb, quotedPath(path), reason), cause};
}

} // namespace zem
