#include "scene/SceneFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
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
    return QFileInfo(path).absoluteFilePath();
}

bool checkRegularFile(const QString& absolutePath, QString* error)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(absolutePath);
    if (::stat(native.constData(), &info) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR)
            *error = u"%1 does not exist."_s.arg(quotedPath(absolutePath));
        else
            *error = u"Cannot open %1: %2."_s.arg(quotedPath(absolutePath), QString::fromLocal8Bit(std::strerror(err)));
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
    QFile file(absolutePath);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        *error = u"Cannot read %1: %2."_s.arg(quotedPath(absolutePath), file.errorString());
        return {};
    }
    QByteArray head = file.read(maxBytes);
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
    return u"%1 was left half-saved: the scene editor stopped in the middle of saving it. Open it once in "
           "the scene editor, which finishes the repair, and then try again."_s.arg(quotedPath(path));
}

QString sqliteErrorText(sqlite3* db, const QString& path, const QString& verb)
{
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
