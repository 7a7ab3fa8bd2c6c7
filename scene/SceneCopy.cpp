/*
 * Copies a scene file into a folder under a name nothing there has, and tells whether a scene file
 * is read-only. The copy goes through SQLite's backup into a hidden temporary file in the target
 * folder, and only then gets its visible name, so other programs do not find a half-written file
 * under that name. Later failures remove the temporary file.
 */
#include "scene/SceneCopy.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kMaxNames = 1000;

// "Desk.ZEM" gives "Desk", and a file called just ".zem" gives "scene", so the copy's name is
// never only an extension.
QString baseName(const ScenePath& source)
{
    QString name = source.fileName();
    if (name.endsWith(u".zem"_s, Qt::CaseInsensitive))
        name.chop(4);
    return name.isEmpty() ? u"scene"_s : name;
}

// Moves the finished copy to a name nothing has; false with errno set when the system refuses.
bool placeWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Folders whose file system cannot rename that way can still make a second name.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // link also fails with EEXIST when the name is taken, so the caller's search for a free name
    // works the same either way.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

Result<void> writeCopy(SceneStore& store, const QByteArray& target)
{
    sqlite3* raw = nullptr;
    // No create flag: the target must already exist, and SQLite takes an empty file as an empty
    // database.
    const int rc = sqlite3_open_v2(target.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    // The failure is built before the close, because the error details belong to the connection.
    const auto fail = [&](const QString& verb) {
        const Failure failure = sqliteFailure(raw, store.path().text(), verb);
        sqlite3_close_v2(raw);
        return failure;
    };
    if (rc != SQLITE_OK)
        return fail(u"Cannot copy"_s);
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", store.handle(), "main");
    if (!backup)
        return fail(u"Cannot copy"_s);
    sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK)
        return fail(u"Cannot copy"_s);
    // A source in WAL mode would make the copy one too.
    if (sqlite3_exec(raw, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(u"Cannot copy"_s);
    // Closed before the caller renames the file, since SQLite finds a journal by the database's
    // name.
    sqlite3_close_v2(raw);
    return {};
}

} // namespace

Result<ScenePath> copySceneFile(const ScenePath& source, const QString& folder)
{
    // Opened first, so a source that cannot be read leaves nothing in the folder.
    Result<std::unique_ptr<SceneStore>> store = SceneStore::open(source, SceneStore::Mode::ReadOnly);
    if (!store)
        return store.failure();
    const QString base = baseName(source);
    // In the target folder because neither rename nor link can cross file systems.
    QByteArray temporary = encodeNativePath(folder + u"/."_s + base + u".zem-copy-XXXXXX"_s);
    // mkstemp writes the chosen name over the six X's, so temporary holds the real name from here
    // on.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Failure{
            u"Cannot copy %1 into %2: %3."_s.arg(source.quoted(), quotedPath(folder), systemErrorText(errno)),
            errno == ENOSPC ? FailureCause::DiskFull : FailureCause::ReadOnly};
    ::close(fd);
    if (Result<void> written = writeCopy(**store, temporary); !written) {
        ::unlink(temporary.constData());
        return written.failure();
    }
    for (int n = 1; n <= kMaxNames; ++n) {
        // Tries "Desk.zem", then "Desk (2).zem" and so on up to "Desk (1000).zem".
        const ScenePath target(folder + u'/' + base + (n == 1 ? QString() : u" (%1)"_s.arg(n)) + u".zem"_s);
        if (placeWithoutReplacing(temporary, target.native()))
            return target;
        // Only a taken name is worth another try; other errors would meet the next name too.
        if (errno != EEXIST)
            break;
    }
    // Kept before unlink can change errno. EEXIST here means the loop ran out of names.
    const int err = errno;
    ::unlink(temporary.constData());
    return Failure{u"Cannot copy %1 into %2: %3."_s.arg(source.quoted(), quotedPath(folder),
                                                        err == EEXIST ? u"every name for the copy is taken"_s
                                                                      : systemErrorText(err)),
                   FailureCause::Other};
}

bool isReadOnlySceneFile(const ScenePath& path)
{
    const Result<QByteArray> head = readFileHead(path, 16);
    // The explicit length makes the header's closing zero byte part of the comparison. False
    // therefore also covers files that cannot be read or are not SQLite.
    if (!head || !head->startsWith(QByteArray("SQLite format 3\0", 16)))
        return false;
    const QByteArray folder = encodeNativePath(path.folder());
    // The folder counts as well, because SQLite creates its journal beside the file.
    return ::access(path.native().constData(), W_OK) != 0 || ::access(folder.constData(), W_OK | X_OK) != 0;
}

} // namespace zem
