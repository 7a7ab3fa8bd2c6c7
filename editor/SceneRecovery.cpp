#include "editor/SceneRecovery.h"

#include "platform/settings/UserFolders.h"
#include "scene/NativePath.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/SceneUpgrade.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Recovery names tried in one folder before it counts as unusable.
constexpr int kNamesPerFolder = 99;

void removeCopy(const QString& path)
{
    ::unlink(encodeNativePath(path).constData());
    ::unlink(encodeNativePath(path + u"-journal"_s).constData());
}

// The scene as the connection reads it, page for page, into the empty file at path.
Result<void> backUpInto(SceneStore& store, const QString& path)
{
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(encodeNativePath(path).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", store.handle(), "main");
        if (backup) {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK)
        return Failure{u"%1: %2"_s.arg(quotedPath(path), QString::fromUtf8(sqlite3_errstr(rc)))};
    return {};
}

// The copy as a scene file of its own: upgraded where it can be, open, finished and sound.
Result<std::unique_ptr<SceneStore>> finishCopy(const QString& path, const SceneRecovery::Finish& finish)
{
    const ScenePath copyPath(path);
    // A copy whose rows cannot be upgraded keeps the old format, as the original did.
    (void)upgradeSceneFile(copyPath);
    Result<std::unique_ptr<SceneStore>> copy = SceneStore::open(copyPath, SceneStore::Mode::ReadWrite);
    if (!copy)
        return copy;
    if (const Result<void> finished = finish(**copy); !finished)
        return finished.failure();
    // A source that another program cut short or damaged gives no scene worth keeping.
    const Result<QStringList> problems = (*copy)->quickCheck();
    if (!problems)
        return problems.failure();
    if (!problems->isEmpty())
        return Failure{u"%1 cannot be read back: %2"_s.arg(quotedPath(path), problems->first()), FailureCause::Damaged};
    return copy;
}

} // namespace

Result<std::unique_ptr<SceneStore>> SceneRecovery::copyTo(SceneStore& source, const QString& path, const Finish& finish)
{
    Result<std::unique_ptr<SceneStore>> copy = Failure{};
    if (const Result<void> backedUp = backUpInto(source, path); !backedUp)
        copy = backedUp.failure();
    else
        copy = finishCopy(path, finish);
    if (!copy)
        removeCopy(path);
    return copy;
}

QString SceneRecovery::recoveryName(const QString& scenePath, int n)
{
    QString stem = scenePath.mid(scenePath.lastIndexOf(u'/') + 1);
    if (stem.endsWith(u".zem"_s, Qt::CaseInsensitive) && stem.size() > 4)
        stem.chop(4);
    return n <= 1 ? stem + u" (recovered).zem"_s : stem + u" (recovered %1).zem"_s.arg(n);
}

Result<std::unique_ptr<SceneStore>> SceneRecovery::writeCopy(SceneStore& source, const QString& folder,
                                                             const QString& scenePath, const Finish& finish)
{
    for (int n = 1; n <= kNamesPerFolder; ++n) {
        const QString path = folder + u'/' + recoveryName(scenePath, n);
        // Made here, and only if no file has that name: nothing is ever written over.
        const int fd =
            ::open(encodeNativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Failure{u"%1: %2"_s.arg(quotedPath(folder), systemErrorText(errno))};
        }
        ::close(fd);
        return copyTo(source, path, finish);
    }
    return Failure{u"%1: every recovery name up to %2 is taken"_s.arg(quotedPath(folder))
                       .arg(quotedPath(recoveryName(scenePath, kNamesPerFolder)))};
}

Result<std::unique_ptr<SceneStore>> SceneRecovery::rescue(SceneStore& source, const Finish& finish)
{
    const ScenePath& scene = source.path();
    Result<std::unique_ptr<SceneStore>> beside = writeCopy(source, scene.folder(), scene.text(), finish);
    if (beside)
        return beside;
    QString stateError;
    const QString state = userStateFolder(u"ZEMEdit"_s);
    if (makeUserFolder(state, &stateError)) {
        Result<std::unique_ptr<SceneStore>> inState = writeCopy(source, state, scene.text(), finish);
        if (inState)
            return inState;
        stateError = inState.text();
    }
    return Failure{u"%1; %2"_s.arg(beside.text(), stateError)};
}

} // namespace zem
