#include "scene/TemporaryScene.h"

#include "scene/DbMapped.h"
#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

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

QString folderOf(const QString& absolute)
{
    return absolute.left(std::max<qsizetype>(1, absolute.lastIndexOf(u'/')));
}

bool lockNow(int fd)
{
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

void removeLeftovers(const QString& folder)
{
    const QStringList names =
        QDir(folder).entryList({QLatin1String(kPrefix) + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    const qint64 now = ::time(nullptr);
    for (const QString& name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray native = encodeNativePath(folder + u'/' + name);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && now - info.st_ctime >= kStaleSeconds && lockNow(fd)) {
            ::unlink(native.constData());
            ::unlink((native + "-journal").constData());
        }
        ::close(fd);
    }
}

QString randomName()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QLatin1String(kPrefix);
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return name;
}

} // namespace

TemporaryScene::TemporaryScene(QString path, QString target, int fd)
    : m_path(std::move(path)), m_target(std::move(target)), m_fd(fd)
{
}

TemporaryScene::~TemporaryScene()
{
    if (!m_committed) {
        const QByteArray native = encodeNativePath(m_path);
        ::unlink(native.constData());
        ::unlink((native + "-journal").constData());
    }
    ::close(m_fd);
}

std::unique_ptr<TemporaryScene> TemporaryScene::create(const QString& target, QString* error)
{
    const QString absolute = absoluteScenePath(target);
    if (absolute.isEmpty()) {
        *error = target.isEmpty() ? u"No name was given for the new scene file."_s
                                  : u"%1 is not a usable file name."_s.arg(quotedPath(target));
        return nullptr;
    }
    if (const QString taken = newSceneNameProblem(absolute); !taken.isEmpty()) {
        *error = taken;
        return nullptr;
    }
    const QString folder = folderOf(absolute);
    removeLeftovers(folder);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString path = folder + u'/' + randomName();
        if (!newSceneNameProblem(path).isEmpty())
            continue;
        QString why;
        if (!CreateSceneFile(path, &why)) {
            // The folder's own refusal says it best, under the name the user gave.
            *error = why.replace(quotedPath(path), quotedPath(absolute));
            return nullptr;
        }
        const int fd = ::open(encodeNativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        if (fd < 0 || !lockNow(fd)) {
            const int err = errno;
            if (fd >= 0)
                ::close(fd);
            ::unlink(encodeNativePath(path).constData());
            *error = u"Cannot create %1: %2."_s.arg(quotedPath(absolute), systemErrorText(err));
            return nullptr;
        }
        return std::unique_ptr<TemporaryScene>(new TemporaryScene(path, absolute, fd));
    }
    *error = u"Cannot create %1: no free temporary name in its folder."_s.arg(quotedPath(absolute));
    return nullptr;
}

bool TemporaryScene::commit(QString* error)
{
    const QByteArray from = encodeNativePath(m_path);
    const QByteArray to = encodeNativePath(m_target);
    // Never over a file that appeared meanwhile, nor beside a journal that would be played into it.
    if (const QString taken = newSceneNameProblem(m_target); !taken.isEmpty()) {
        *error = taken;
        return false;
    }
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without RENAME_NOREPLACE: a hard link refuses an existing name too.
        rc = ::link(from.constData(), to.constData());
        if (rc == 0)
            ::unlink(from.constData());
    }
    if (rc != 0) {
        const int err = errno;
        *error = err == EEXIST ? newSceneNameProblem(m_target)
                               : u"Cannot create %1: %2."_s.arg(quotedPath(m_target), systemErrorText(err));
        return false;
    }
    m_committed = true;
    // The new name lasts once the folder is on disk too.
    const int folder = ::open(encodeNativePath(folderOf(m_target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

QString TemporaryScene::leftoverText(const QString& path)
{
    const QString absolute = absoluteScenePath(path);
    if (!isTemporaryName(absolute.section(u'/', -1)))
        return {};
    return u"%1 is no scene file: it is the unfinished work of a \"zemscene convert\" that was stopped before it "
           "had finished. Delete it, and convert again."_s.arg(quotedPath(absolute));
}

} // namespace zem
