/*
 * Saves a scene elsewhere when its layout could not be written to its own file. rescue first works
 * out the cause, then has writeCopy try the scene's folder and, if that fails, the user's state
 * folder. writeCopy claims a free name, copies the database through the open connection, upgrades
 * the copy and writes the layout into it. The outcome comes back as one message for the user.
 */
#include "editor/LayoutRecovery.h"

#include "editor/SceneEditLock.h"
#include "platform/settings/UserFolders.h"
#include "scene/NativePath.h"
#include "scene/SceneFiles.h"
#include "scene/SceneSchema.h"
#include "scene/SceneTypes.h"
#include "scene/SceneUpgrade.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>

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
bool backUpInto(SceneStore& store, const QString& path, QString* error)
{
    sqlite3* copy = nullptr;
    // Opened without the create flag: writeCopy has already made the empty file, and this must not
    // bring another into being.
    int rc = sqlite3_open_v2(encodeNativePath(path).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", store.handle(), "main");
        if (backup) {
            // -1 copies all pages in one step. Success is SQLITE_DONE here, not SQLITE_OK.
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            // After a complete step the result of finishing counts; otherwise the step's own error
            // is kept.
            rc = rc == SQLITE_DONE ? finished : rc;
        } else {
            // When a backup cannot start, SQLite leaves the error in the destination connection.
            rc = sqlite3_errcode(copy);
        }
    }
    if (rc != SQLITE_OK)
        *error = u"%1: %2"_s.arg(quotedPath(path), QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_close_v2(copy);
    return rc == SQLITE_OK;
}

} // namespace

// Rounds before comparing, so with 16 bits a width of 32767.4 fits and 32767.5 does not. One
// field's range serves for all four values. NaN and infinity are refused first, as they have no
// whole-number value to convert.
bool LayoutRecovery::windowFits(const QRectF& windowTwips, int formatVersion)
{
    const IntegerRange range = integerRange(fieldDef(GlobalField::SceneLeft), formatVersion);
    for (const double value : {windowTwips.left(), windowTwips.top(), windowTwips.width(), windowTwips.height()}) {
        if (!std::isfinite(value) || !range.contains(qint64(std::round(value))))
            return false;
    }
    return true;
}

QString LayoutRecovery::cause(SceneStore& store, const SceneEditLock* lock, const Failure& failure)
{
    // SQLite knows when the name no longer leads to the file it has open; the lock's own descriptor
    // tells the same when the file was replaced by another one.
    int moved = 0;
    // If SQLite cannot answer, the file counts as not moved and the lock's check below decides.
    if (sqlite3_file_control(store.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        moved = 0;
    if (moved || (lock && !lock->pathStillNamesFile()))
        return u"The layout cannot be saved in %1: the file was deleted or moved while it was being edited."_s.arg(
            store.path().quoted());
    // The connection's last system error is asked as well, since a full disk may reach us under
    // another failure cause.
    if (failure.cause == FailureCause::DiskFull || sqlite3_system_errno(store.handle()) == ENOSPC)
        return u"The layout cannot be saved in %1: the disk is full."_s.arg(store.path().quoted());
    return failure.text;
}

QString LayoutRecovery::recoveryName(const QString& scenePath, int n)
{
    QString stem = scenePath.mid(scenePath.lastIndexOf(u'/') + 1);
    // The ending is dropped in any letter case, so "/a/Desk.ZEM" gives "Desk (recovered).zem" for
    // n = 1 and "Desk (recovered 3).zem" for n = 3. A file called just ".zem" keeps its whole name
    // as the stem.
    if (stem.endsWith(u".zem"_s, Qt::CaseInsensitive) && stem.size() > 4)
        stem.chop(4);
    return n <= 1 ? stem + u" (recovered).zem"_s : stem + u" (recovered %1).zem"_s.arg(n);
}

QString LayoutRecovery::writeCopy(SceneStore& store, const QString& folder, const QString& scenePath,
                                  const QRectF& windowTwips, const Elements& elements, QString* error)
{
    for (int n = 1; n <= kNamesPerFolder; ++n) {
        const QString path = folder + u'/' + recoveryName(scenePath, n);
        // Made here, and only if no file has that name: nothing is ever written over.
        const int fd =
            ::open(encodeNativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            // Only a taken name is worth another try; other errors, such as a read-only folder,
            // end the search in this folder.
            if (errno == EEXIST)
                continue;
            *error = u"%1: %2"_s.arg(quotedPath(folder), systemErrorText(errno));
            return {};
        }
        ::close(fd);
        if (!backUpInto(store, path, error)) {
            removeCopy(path);
            return {};
        }
        // A copy whose rows cannot be upgraded keeps the old format, as the original did.
        const ScenePath copyPath(path);
        (void)upgradeSceneFile(copyPath);
        // Opened after the upgrade, which works on the file by its path, so the layout is written
        // in whatever format the copy ended up with.
        Result<std::unique_ptr<SceneStore>> copy = SceneStore::open(copyPath, SceneStore::Mode::ReadWrite);
        const Result<SceneStore::LayoutOutcome> saved =
            copy ? (*copy)->saveLayout(windowTwips, elements) : Result<SceneStore::LayoutOutcome>(copy.failure());
        // Lets go of the store, so the copy is closed before it is removed or its path handed out.
        // The outcome was taken into saved beforehand.
        copy = Failure{};
        if (!saved) {
            *error = saved.text();
            removeCopy(path);
            return {};
        }
        return path;
    }
    *error = u"%1: every recovery name up to %2 is taken"_s.arg(quotedPath(folder))
                 .arg(quotedPath(recoveryName(scenePath, kNamesPerFolder)));
    return {};
}

QString LayoutRecovery::rescue(SceneStore& store, const SceneEditLock* lock, const QRectF& windowTwips,
                               const Elements& elements, const Failure& failure)
{
    // Asked before copying, because the backup reads through the same connection and could replace
    // the system error that cause() looks at.
    const QString why = cause(store, lock, failure);
    QString besideError;
    QString saved = writeCopy(store, store.path().folder(), store.path().text(), windowTwips, elements, &besideError);
    QString stateError;
    if (saved.isEmpty()) {
        const QString state = userStateFolder(u"ZEMEdit"_s);
        // stateError gets the reason from whichever step fails, making the folder or writing the
        // copy.
        if (makeUserFolder(state, &stateError))
            saved = writeCopy(store, state, store.path().text(), windowTwips, elements, &stateError);
    }
    if (!saved.isEmpty())
        return why + u"\n\nThe scene as it stands, with its layout, was saved in %1 instead. Open that file to go on "
                     "with it."_s.arg(quotedPath(saved));
    // arg() applies to the literal alone, not to why, and fills both places in one pass, so a
    // percent sign in a path or an error text is not taken for a place marker.
    return why +
           u"\n\nIt could not be saved anywhere else either (%1; %2), so the changes to the layout are lost. "
           "Free some space or make one of these places writable before editing again."_s.arg(besideError, stateError);
}

} // namespace zem
