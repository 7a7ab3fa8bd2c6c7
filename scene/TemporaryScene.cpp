/*
 * Builds a new scene under a random hidden name beside its target and moves it into place in one
 * step. create() checks the target, clears old leftovers from the folder, makes the file and locks
 * it. The caller then fills path() and calls commit(), which renames it. The destructor removes
 * the file unless m_committed is set, so giving up at any point needs no extra cleanup. The lock
 * on m_fd, held until destruction, tells other programs that the temporary is still in use.
 */
#include "scene/TemporaryScene.h"

#include "scene/DbMapped.h"
#include "scene/SceneFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// isTemporaryName spells this prefix out again in its pattern, along with the six characters
// randomName adds. A change to one must be made in all of them, or leftovers are no longer
// recognised.
constexpr char kPrefix[] = ".zemscene-convert-";
constexpr int kAttempts = 16;
// A temporary nobody holds is only taken for a leftover once it is this old: the program that made
// it takes its lock a moment after making it.
constexpr qint64 kStaleSeconds = 60;

bool isTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(u"^\\.zemscene-convert-[A-Za-z0-9]{6}$"_s);
    return pattern.match(name).hasMatch();
}

void removeFileAndJournal(const QByteArray& native)
{
    ::unlink(native.constData());
    ::unlink((native + "-journal").constData());
}

void removeLeftovers(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kPrefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = ::time(nullptr);
    for (const QString& name : names) {
        // The wildcard also lists longer names, such as those of journals. Only names of the exact
        // form are candidates, and a journal goes along with its scene file.
        if (!isTemporaryName(name))
            continue;
        const ScenePath leftover(folder + u'/' + name);
        // O_NONBLOCK keeps a FIFO of that name from blocking the opening, and O_NOFOLLOW refuses a
        // symbolic link. The checks then use fstat on the descriptor, so they concern the very
        // file that was opened.
        const int fd = ::open(leftover.native().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        // Age counts from the last change of the inode: after 59 seconds the file stays, after 60
        // it may go. The lock is tried last and is still held during the removal.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_ctime >= kStaleSeconds && lockNow(fd))
            removeFileAndJournal(leftover.native());
        ::close(fd);
    }
}

QString randomName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QLatin1String(kPrefix);
    // The size less 1 leaves out the terminating null, so the index runs from 0 to 61.
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return name;
}

} // namespace

TemporaryScene::TemporaryScene(ScenePath path, ScenePath target, int fd)
    : m_path(std::move(path)), m_target(std::move(target)), m_fd(fd)
{
}

TemporaryScene::~TemporaryScene()
{
    // Removed before the descriptor is closed, so the lock covers the file until its name is gone.
    if (!m_committed)
        removeFileAndJournal(m_path.native());
    ::close(m_fd);
}

Result<std::unique_ptr<TemporaryScene>> TemporaryScene::create(const ScenePath& target)
{
    if (target.isEmpty())
        return Failure{target.isUnusable() ? u"That name is not a usable file name."_s
                                           : u"No name was given for the new scene file."_s};
    if (Result<void> free = checkNewSceneName(target); !free)
        return free.failure();
    removeLeftovers(target.folder());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const ScenePath path(target.folder() + u'/' + randomName());
        // A name that is taken costs one attempt and another is drawn; a failure to make the file
        // ends the loop at once.
        if (!checkNewSceneName(path))
            continue;
        if (Result<void> made = CreateSceneFile(path); !made) {
            // The folder's own refusal says it best, under the name the user gave.
            Failure failure = made.failure();
            failure.text.replace(path.quoted(), target.quoted());
            return failure;
        }
        const int fd = ::open(path.native().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0 || !lockNow(fd)) {
            // Saved first, since close and unlink may overwrite errno.
            const int err = errno;
            if (fd >= 0)
                ::close(fd);
            removeFileAndJournal(path.native());
            return Failure{u"Cannot create %1: %2."_s.arg(target.quoted(), systemErrorText(err))};
        }
        return std::unique_ptr<TemporaryScene>(new TemporaryScene(path, target, fd));
    }
    return Failure{u"Cannot create %1: no free temporary name in its folder."_s.arg(target.quoted())};
}

Result<void> TemporaryScene::commit()
{
    // Never over a file that appeared meanwhile, nor beside a journal that would be played into it.
    if (Result<void> free = checkNewSceneName(m_target); !free)
        return free;
    const QByteArray& from = m_path.native();
    const QByteArray& to = m_target.native();
    // The check above leaves a gap in which the target could still appear. RENAME_NOREPLACE makes
    // the test and the rename one step and fails with EEXIST instead of replacing the file.
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without RENAME_NOREPLACE: a hard link refuses an existing name too.
        rc = ::link(from.constData(), to.constData());
        // After the link both names lead to the same file, so dropping the temporary one completes
        // the move.
        if (rc == 0)
            ::unlink(from.constData());
    }
    if (rc != 0) {
        const int err = errno;
        if (err == EEXIST)
            return Failure{u"%1 already exists. A new scene needs the name of a file that is not there yet."_s.arg(
                m_target.quoted())};
        return Failure{u"Cannot create %1: %2."_s.arg(m_target.quoted(), systemErrorText(err))};
    }
    // Set only once the target name exists. After an earlier return the destructor still removes
    // the temporary file.
    m_committed = true;
    // The new name lasts once the folder is on disk too.
    const int folder = ::open(ScenePath(m_target.folder()).native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

QString TemporaryScene::leftoverText(const ScenePath& path)
{
    if (!isTemporaryName(path.fileName()))
        return {};
    return u"%1 is no scene file: it is the unfinished work of a \"zemscene convert\" that was stopped before it "
           "had finished. Delete it, and convert again."_s.arg(path.quoted());
}

} // namespace zem
