/*
 * Makes a new scene file and takes it away again if a step fails. CreateSceneFile checks the name,
 * creates an empty file under it exclusively and notes its device and inode. SQLite then opens
 * that file, and buildScene fills it in one transaction. The connection is closed before success
 * is reported or the clean-up starts, and the noted identity decides whether the file may be
 * removed.
 */
#include "scene/DbMapped.h"

#include "scene/SceneDdl.h"
#include "scene/SceneFiles.h"
#include "scene/SceneTypes.h"
#include "scene/SceneVfs.h"
#include "scene/SqliteStatement.h"
#include "scene/SqliteTransaction.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Removes the file this call made, and only that one: if anything replaced it meanwhile, it stays.
void removeCreatedFile(const QByteArray& native, dev_t device, ino_t inode)
{
    // lstat does not follow links, so a symbolic link put in the file's place is compared as
    // itself and does not match.
    struct stat info {};
    if (::lstat(native.constData(), &info) == 0 && info.st_dev == device && info.st_ino == inode)
        ::unlink(native.constData());
}

Failure cannotCreate(const ScenePath& path, int err)
{
    // Sorts the errno value into a cause: EROFS gives ReadOnly and ENOTDIR gives Missing, while
    // one not listed, such as ENAMETOOLONG, gives Other.
    const FailureCause cause = err == ENOSPC || err == EDQUOT                  ? FailureCause::DiskFull
                               : err == EACCES || err == EROFS || err == EPERM ? FailureCause::ReadOnly
                               : err == ENOENT || err == ENOTDIR               ? FailureCause::Missing
                                                                               : FailureCause::Other;
    return {u"Cannot create %1: %2."_s.arg(path.quoted(), systemErrorText(err)), cause};
}

bool buildScene(sqlite3* db, int formatVersion)
{
    // Identity, tables and first row share one transaction, so an early return leaves before the
    // commit and no half-built scene is committed.
    SqliteTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    const QByteArray identity = "PRAGMA application_id = " + QByteArray::number(kSceneApplicationId) +
                                ";\nPRAGMA user_version = " + QByteArray::number(formatVersion) + ";\n";
    if (sqliteExec(db, identity.constData()) != SQLITE_OK ||
        sqliteExec(db, sceneSchemaSql(formatVersion).constData()) != SQLITE_OK)
        return false;
    // An INSERT without RETURNING yields no rows, so success is SQLITE_DONE and not SQLITE_OK. The
    // statement has then finished and does not hold up the commit.
    SqliteStatement first(db, "INSERT INTO Global (NewKey, SceneInfo, BGEmbedded) VALUES (?1, ?2, ?3)");
    if (!first.isValid() || !first.bindInt(1, 1) || !first.bindText(2, u"ZEM Desktop Template"_s) ||
        !first.bindInt(3, kStoredFalse) || first.step() != SQLITE_DONE)
        return false;
    return transaction.commit() == SQLITE_OK;
}

Failure alreadyThere(const ScenePath& path)
{
    return {u"%1 already exists. A new scene needs the name of a file that is not there yet."_s.arg(path.quoted())};
}

} // namespace

Result<void> checkNewSceneName(const ScenePath& path)
{
    // lstat also finds a dangling link, which counts as taken. Any lstat error counts as free
    // here; the open in CreateSceneFile then reports the real trouble.
    struct stat there {};
    if (::lstat(path.native().constData(), &there) == 0)
        return alreadyThere(path);
    // SQLite takes a -journal, -wal or -shm already there for the new file's own, and would play it
    // back or delete it: whatever holds that name stays as it is, and the file is not made.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (::lstat((path.native() + suffix).constData(), &there) == 0)
            return Failure{u"%1 cannot be created: %2 is already there, and SQLite would take it for the new file's "
                           "own. Remove it or choose another name."_s.arg(
                               path.quoted(), quotedPath(path.text() + QLatin1String(suffix)))};
    }
    return {};
}

Result<void> CreateSceneFile(const ScenePath& path, int formatVersion)
{
    if (path.isEmpty())
        return Failure{path.isUnusable() ? u"That name is not a usable file name."_s
                                         : u"No name was given for the new scene file."_s};
    const QString& absolute = path.text();
    const QByteArray& native = path.native();
    if (Result<void> free = checkNewSceneName(path); !free)
        return free;

    // SQLite would happily open an existing database; O_EXCL makes the refusal certain and leaves
    // whatever is there (a file, a link, a FIFO) untouched.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        // errno is copied at once, because later calls may overwrite it. EEXIST means that
        // something took the name after the check above, so the answer is the same as there.
        const int err = errno;
        if (err == EEXIST)
            return alreadyThere(path);
        return cannotCreate(path, err);
    }
    // The identity is read through the descriptor, so it belongs to the file just made, whatever
    // the name points to by now. The descriptor is closed before SQLite opens the file, since
    // closing it later would drop this process's POSIX locks on it.
    struct stat created {};
    const bool known = ::fstat(fd, &created) == 0;
    ::close(fd);
    if (!known) {
        const int err = errno;
        ::unlink(native.constData());
        return cannotCreate(path, err);
    }

    const QByteArray journal = native + "-journal";
    struct stat journalInfo {};
    // Remembered so that the clean-up below leaves alone a journal that was there before SQLite
    // opened the file.
    const bool journalWasThere = ::lstat(journal.constData(), &journalInfo) == 0;

    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a file that has vanished makes the open fail instead of being
    // made anew. An empty file is a valid empty database to SQLite.
    const int rc = sqlite3_open_v2(native.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, sceneVfsName());
    bool built = rc == SQLITE_OK && sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) == SQLITE_OK &&
                 sqliteExec(db, "PRAGMA journal_mode = DELETE") == SQLITE_OK && buildScene(db, formatVersion);
    // The error is read from the connection, so this has to come before the close.
    Failure why = built ? Failure{} : sqliteFailure(db, absolute, u"Cannot create"_s);
    // A failed close leaves the connection open, so its error can still be read, and it turns a
    // finished build into a failure. sqlite3_close_v2 then lets SQLite free the connection once
    // nothing uses it.
    if (sqlite3_close(db) != SQLITE_OK) {
        if (built)
            why = sqliteFailure(db, absolute, u"Cannot create"_s);
        built = false;
        sqlite3_close_v2(db);
    }
    if (!built) {
        removeCreatedFile(native, created.st_dev, created.st_ino);
        if (!journalWasThere)
            ::unlink(journal.constData());
        return why;
    }
    return {};
}

} // namespace zem
