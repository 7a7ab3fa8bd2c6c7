/*
 * Turns user paths into absolute ones, looks at files before SQLite opens them and words the error
 * messages. The usual order is absoluteScenePath, then checkRegularFile, then readFileHead, since
 * reading the head doesn't test what kind of file it opens. Failures come back as a result plus a
 * text for the user.
 */
#include "scene/SceneFiles.h"

#include "scene/NativePath.h"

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
    // getcwd allocates the buffer itself, hence the free below; it fails when, for instance, the
    // working folder has been deleted.
    if (!folder)
        return {};
    const QString base = decodeNativePath(QByteArray(folder));
    std::free(folder);
    // The cleaning works on the text alone: "/a/link/../b" becomes "/a/b" even if link points
    // elsewhere.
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
        // errno is saved at once, because building the message may change it. ENOTDIR means that a
        // parent in the path is not a folder.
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

QByteArray readFileHead(const QString& absolutePath, qint64 maxBytes, bool* ok, QString* error)
{
    const int fd = ::open(encodeNativePath(absolutePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        *ok = false;
        *error = u"Cannot read %1: %2."_s.arg(quotedPath(absolutePath), systemErrorText(err));
        return {};
    }
    QByteArray head(maxBytes, Qt::Uninitialized);
    qsizetype got = 0;
    // One read may return fewer bytes than asked, so the loop goes on until the buffer is full or
    // the file ends.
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
    // Drops the uninitialized tail. A 10-byte file asked for 100 bytes gives 10 and still counts
    // as success.
    head.truncate(got);
    *ok = true;
    return head;
}

bool isHotJournalError(sqlite3* db)
{
    // The plain code would be SQLITE_READONLY for both cases and for others too; just the extended
    // one singles out the journal.
    const int code = sqlite3_extended_errcode(db);
    return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY;
}

QString hotJournalText(const QString& path)
{
    return u"%1 was left half-saved: the scene editor stopped in the middle of saving it. Open it once in "
           "the scene editor, which finishes the repair, and then try again."_s.arg(quotedPath(path));
}

// Call this right after the failing SQLite call, since a later call on the connection replaces the
// error. The 0xff mask reduces extended codes to primary ones, so SQLITE_BUSY_RECOVERY (261)
// counts as SQLITE_BUSY (5).
QString sqliteErrorText(sqlite3* db, const QString& path, const QString& verb)
{
    if (db && isHotJournalError(db))
        return hotJournalText(path);
    // Still locked once the busy timeout has run out: another program holds a write transaction.
    if (db && ((sqlite3_errcode(db) & 0xff) == SQLITE_BUSY || (sqlite3_errcode(db) & 0xff) == SQLITE_LOCKED))
        return u"%1 %2: another program is in the middle of changing it. Try again once it has finished."_s.arg(
            verb, quotedPath(path));
    // SQLite leaves the handle null when it can't allocate a connection, hence the fixed text.
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : u"out of memory"_s;
    return u"%1 %2: %3."_s.arg(verb, quotedPath(path), engine);
}

} // namespace zem
