#include "scene/SceneFiles.h"

#include "scene/NativePath.h"
#include "scene/TemporaryScene.h"
#include "scene/UpgradeNote.h"

#include <QDir>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace zem {

QString quotedPath(const QString& path)
{
    return u'"' + path + u'"';
}

QString absoluteScenePath(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    // QDir::currentPath() would decode the working folder's name through decodeName and lose bytes.
    char* folder = ::getcwd(nullptr, 0);
    if (!folder)
        return {};
    const QString base = decodeNativePath(QByteArray(folder));
    std::free(folder);
    return QDir::cleanPath(base + u'/' + path);
}

QString systemErrorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

bool checkRegularFile(const QString& absolutePath, QString* error)
{
    struct stat info {};
    const QByteArray native = encodeNativePath(absolutePath);
    if (::stat(native.constData(), &info) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            *error = u"%1 does not exist."_s.arg(quotedPath(absolutePath));
        else
            *error = u"Cannot open %1: %2."_s.arg(quotedPath(absolutePath), systemErrorText(err));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *error = u"%1 is a folder, not a scene file."_s.arg(quotedPath(absolutePath));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = u"%1 is not a regular file, so it cannot be a scene file."_s.arg(quotedPath(absolutePath));
        return false;
    }
    return true;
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

QString sideFileProblem(const QString& absoluteScenePath)
{
    static const struct {
        const char* suffix;
        const char* role;
    } sides[] = {{"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "write-ahead index"}};
    const QByteArray native = encodeNativePath(absoluteScenePath);
    for (const auto& side : sides) {
        struct stat info {};
        if (::lstat((native + side.suffix).constData(), &info) != 0 || S_ISREG(info.st_mode))
            continue;
        return u"%1 is %2, not a file. The scene %3 keeps its %4 under that name, so it cannot be opened while "
               "that is there: remove it and try again."_s.arg(
                   quotedPath(absoluteScenePath + QLatin1String(side.suffix)), fileKindText(info.st_mode),
                   quotedPath(absoluteScenePath), QLatin1String(side.role));
    }
    return {};
}

QByteArray readFileHead(const QString& absolutePath, qint64 maxBytes, bool* ok, QString* error)
{
    const int fd = ::open(encodeNativePath(absolutePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        *ok = false;
        *error = u"Cannot read %1: %2."_s.arg(quotedPath(absolutePath), systemErrorText(err));
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *ok = false;
        *error = u"%1 is %2, not a file."_s.arg(quotedPath(absolutePath), fileKindText(info.st_mode));
        return {};
    }
    QByteArray head(maxBytes, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, head.data() + got, std::size_t(maxBytes - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            *ok = false;
            *error = u"Cannot read %1: %2."_s.arg(quotedPath(absolutePath), systemErrorText(err));
            return {};
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    head.truncate(got);
    *ok = true;
    return head;
}

bool isHotJournalError(sqlite3* db)
{
    const int code = sqlite3_extended_errcode(db);
    return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY;
}

QString hotJournalText(const QString& path)
{
    const QString absolute = absoluteScenePath(path);
    if (const QString leftover = TemporaryScene::leftoverText(absolute); !leftover.isEmpty())
        return leftover;
    // Only an upgrade leaves a note of who wrote; every other writer is the editor saving.
    const QString upgrader = UpgradeNote::program(absolute);
    if (upgrader == u"zemscene")
        return u"%1 was left half-changed: \"zemscene upgrade\" stopped in the middle of upgrading it. Run "
               "\"zemscene upgrade %2\" again, which first undoes the half-made change, and then try again."_s.arg(
                   quotedPath(path), absolute);
    if (!upgrader.isEmpty())
        return u"%1 was left half-changed: the scene editor stopped in the middle of upgrading it to the current "
               "format. Open it once in the scene editor, which undoes the half-made change, and then try again."_s.arg(
                   quotedPath(path));
    return u"%1 was left half-saved: the scene editor stopped in the middle of saving it. Open it once in "
           "the scene editor, which finishes the repair, and then try again."_s.arg(quotedPath(path));
}

QString sqliteErrorText(sqlite3* db, const QString& path, const QString& verb)
{
    // A journal that is no file reads to SQLite as one it cannot open, or as a save left half-done.
    if (const QString side = sideFileProblem(absoluteScenePath(path)); !side.isEmpty())
        return side;
    if (db && isHotJournalError(db))
        return hotJournalText(path);
    // Still locked once the busy timeout has run out: another program holds a write transaction.
    if (db && ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY || (sqlite3_errcode(db) & 0xff) == SQLITE_LOCKED))
        return u"%1 %2: another program is in the middle of changing it. Try again once it has finished."_s.arg(
            verb, quotedPath(path));
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
    return u"%1 %2: %3."_s.arg(verb, quotedPath(path), engine);
}

} // namespace zem
