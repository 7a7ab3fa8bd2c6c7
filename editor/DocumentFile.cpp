/*
 * Writes changes to an open scene file and keeps them when that file can no longer take them. A
 * change is tried on the store first; a plain refusal is returned to the caller, but a failure of
 * the file itself marks it lost. From then on changes are queued and go to a recovery copy, built
 * from the old store with the queue replayed on it, and the user is told through a callback. A
 * stamp of the file, renewed after our own writes, shows whether someone else replaced or changed
 * it. Saving under a chosen name ends the lost state.
 */
#include "editor/DocumentFile.h"

#include "editor/SceneEditLock.h"
#include "editor/SceneRecovery.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// The failures that are the file's, not the change's: the change is kept and goes elsewhere.
bool isFileFailure(FailureCause cause)
{
    switch (cause) {
    case FailureCause::Missing:
    case FailureCause::DiskFull:
    case FailureCause::ReadOnly:
    case FailureCause::Locked:
    case FailureCause::Damaged:
        return true;
    case FailureCause::Other:
    case FailureCause::NotAScene:
        return false;
    }
    return false;
}

QString reasonText(FailureCause cause)
{
    switch (cause) {
    case FailureCause::Missing:
        return u"the file was deleted or moved while it was being edited"_s;
    case FailureCause::DiskFull:
        return u"the disk is full"_s;
    case FailureCause::ReadOnly:
        return u"the file or its folder became read-only"_s;
    case FailureCause::Locked:
        return u"another program holds a lock on it"_s;
    default:
        return u"another program changed it while it was being edited"_s;
    }
}

// A temporary name beside target, made here so that nothing else has it.
QString temporaryBeside(const ScenePath& target)
{
    // O_EXCL makes the open fail when the name exists; EEXIST moves on to the next number, another
    // error gives up and returns an empty name. /d/scene first tries /d/.scene.saving-0. Being in
    // the target's own folder lets saveAs put it in place with a plain rename.
    for (int n = 0; n < 100; ++n) {
        const QString name = target.folder() + u"/."_s + target.fileName() + u".saving-%1"_s.arg(n);
        const int fd = ::open(ScenePath(name).native().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

} // namespace

// The lock is borrowed, may be null and has to outlive its use here. The stamp taken now is the
// baseline for pathLost and causeOf.
DocumentFile::DocumentFile(std::unique_ptr<SceneStore> store, const SceneEditLock* lock)
    : m_store(std::move(store)), m_lock(lock)
{
    takeStamp();
}

DocumentFile::~DocumentFile() = default;

Result<std::unique_ptr<DocumentFile>> DocumentFile::open(const ScenePath& path, const SceneEditLock* lock)
{
    Result<std::unique_ptr<SceneStore>> store = SceneStore::open(path, SceneStore::Mode::ReadWrite);
    if (!store)
        return store.failure();
    return std::unique_ptr<DocumentFile>(new DocumentFile(std::move(*store), lock));
}

const ScenePath& DocumentFile::path() const
{
    return m_store->path();
}

const ScenePath& DocumentFile::currentPath() const
{
    return m_recovery ? m_recovery->path() : m_store->path();
}

int DocumentFile::formatVersion() const
{
    return m_store->formatVersion();
}

SceneStore& DocumentFile::reader()
{
    return m_recovery ? *m_recovery : *m_store;
}

void DocumentFile::takeStamp()
{
    m_stamp = fileStamp(m_store->path().text());
}

// True when the name no longer leads to the file we hold: by the lock, by SQLite's own check, or
// because device or inode differ from the stamp, as after a replacement by rename.
bool DocumentFile::pathLost() const
{
    if (m_lock && !m_lock->pathStillNamesFile())
        return true;
    int moved = 0;
    if (sqlite3_file_control(m_store->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return true;
    const FileStamp now = fileStamp(m_store->path().text());
    return !now.exists || now.device != m_stamp.device || now.inode != m_stamp.inode;
}

// The file's condition outranks the reported cause. The path is checked first, as a replaced file
// can differ in size and time too and would then count as Damaged. With neither sign, the
// failure's own cause stands.
FailureCause DocumentFile::causeOf(const Failure& failure) const
{
    if (pathLost())
        return FailureCause::Missing;
    // Written by someone else since our last write: what the engine says follows from that.
    const FileStamp now = fileStamp(m_store->path().text());
    if (now.size != m_stamp.size || now.modified != m_stamp.modified)
        return FailureCause::Damaged;
    return failure.cause;
}

Result<void> DocumentFile::replayPending(SceneStore& copy)
{
    for (const FileChange& change : m_pending) {
        const Result<void> done = change.apply(copy);
        // A change the copy refuses is left out rather than losing the rest.
        if (!done && isFileFailure(done.cause()))
            return done;
    }
    return {};
}

QString DocumentFile::recover(const FileChange& change, const Failure& failure)
{
    const QString why =
        u"%1 cannot be saved in %2: %3."_s.arg(change.name, m_store->path().quoted(), reasonText(failure.cause));
    // Starts from m_store and not from an earlier copy, so m_pending has to hold the accepted
    // changes since the file was lost.
    Result<std::unique_ptr<SceneStore>> copy =
        SceneRecovery::rescue(*m_store, [this](SceneStore& store) { return replayPending(store); });
    if (!copy) {
        if (change.closing)
            return why + u"\n\nIt could not be saved anywhere else either (%1), so the changes that are not in "
                         "the file are lost. Free some space or make one of these places writable before "
                         "editing again."_s.arg(copy.text());
        return why + u"\n\nIt could not be saved anywhere else either (%1). Your changes stay on screen, and the "
                     "editor tries again with the next change and when it closes. Free some space or make one "
                     "of these places writable."_s.arg(copy.text());
    }
    m_recovery = std::move(*copy);
    const QString saved = m_recovery->path().quoted();
    if (change.closing)
        return why + u"\n\nThe scene as it stands, with its layout, was saved in %1 instead. Open that file to go "
                     "on with it."_s.arg(saved);
    return why + u"\n\nThe scene as it stands, with this change, was saved in %1 instead, and the changes you "
                 "make from now on go there too. Open that file to go on with it later."_s.arg(saved);
}

Result<void> DocumentFile::write(const FileChange& change)
{
    if (!m_lost) {
        const Result<void> done = change.apply(*m_store);
        if (done) {
            takeStamp();
            return {};
        }
        const Failure failure{done.text(), causeOf(done.failure())};
        // A refused change goes back to the caller and the file stays in use; the next change is
        // tried on it as usual.
        if (!isFileFailure(failure.cause))
            return done;
        m_lost = true;
        m_pending.push_back(change);
        const QString message = recover(change, failure);
        m_toldNoCopy = !m_recovery;
        if (m_notify)
            m_notify(message);
        // Success, although the file did not take it: the change is in the copy or waits in
        // m_pending, so the caller need not take it back.
        return {};
    }

    m_pending.push_back(change);
    if (m_recovery) {
        const Result<void> done = change.apply(*m_recovery);
        if (done)
            return {};
        if (!isFileFailure(done.cause())) {
            // Taken out again, or a later copy would be given a change whose caller was told that
            // it failed.
            m_pending.pop_back();
            return done;
        }
        // The copy stopped taking changes too: a new one, with everything since the file was lost.
        m_recovery.reset();
        const QString message = recover(change, done.failure());
        if (m_notify)
            m_notify(message);
        return {};
    }
    const QString message = recover(change, Failure{QString(), causeOf(Failure{})});
    // Said once when no copy could be made; again when one is, and as the editor closes.
    if (m_notify && (m_recovery || change.closing || !m_toldNoCopy))
        m_notify(message);
    m_toldNoCopy = true;
    return {};
}

Result<void> DocumentFile::saveAs(const ScenePath& target)
{
    if (target.isEmpty())
        return Failure{u"No name was given for the scene file."_s};
    // A lost file may be saved under its own name, which puts the scene back there.
    if (target == m_store->path() && !pathLost())
        return Failure{u"%1 is the file being edited."_s.arg(target.quoted())};
    const QString temporary = temporaryBeside(target);
    if (temporary.isEmpty())
        return Failure{u"Cannot save the scene as %1: its folder cannot be written."_s.arg(target.quoted()),
                       FailureCause::ReadOnly};
    SceneStore& source = m_recovery ? *m_recovery : *m_store;
    // The recovery copy already has the queued changes, and replaying them onto it would apply
    // them twice. The old store lacks them.
    const bool replay = m_lost && !m_recovery;
    Result<std::unique_ptr<SceneStore>> copy = SceneRecovery::copyTo(
        source, temporary, [&](SceneStore& store) { return replay ? replayPending(store) : Result<void>(); });
    if (!copy)
        return Failure{u"Cannot save the scene as %1: %2"_s.arg(target.quoted(), copy.text())};
    // Releases the store on the temporary name before that name is moved.
    copy = Failure{};
    // Renamed over the name only once it is whole, so that a file there is never half replaced.
    if (::rename(ScenePath(temporary).native().constData(), target.native().constData()) != 0) {
        const int err = errno;
        ::unlink(ScenePath(temporary).native().constData());
        return Failure{u"Cannot save the scene as %1: %2."_s.arg(target.quoted(), systemErrorText(err))};
    }
    // The members change after this has succeeded; on failure the document goes on with its old
    // store and queue.
    Result<std::unique_ptr<SceneStore>> reopened = SceneStore::open(target, SceneStore::Mode::ReadWrite);
    if (!reopened)
        return reopened.failure();
    SceneEditLock::Outcome outcome = SceneEditLock::Outcome::NotLocked;
    QString ignored;
    // This drops the lock of an earlier saveAs, which m_lock may still point to, so m_lock is set
    // again at once. When it ends up null, pathLost relies on its other checks.
    m_ownLock = SceneEditLock::acquire(target, &outcome, &ignored);
    m_lock = m_ownLock.get();
    m_store = std::move(*reopened);
    m_recovery.reset();
    m_pending.clear();
    m_lost = false;
    m_toldNoCopy = false;
    // Has to follow the change of m_store, since the stamp is taken from that store's path.
    takeStamp();
    return {};
}

} // namespace zem
