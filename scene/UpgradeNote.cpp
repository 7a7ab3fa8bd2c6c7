/*
 * Keeps a small locked file beside a scene for the lifetime of an UpgradeNote object. write()
 * creates and locks it and the destructor removes it, so only a program that was stopped leaves
 * one behind. removeStale() tells the two apart by trying the lock.
 */
#include "scene/UpgradeNote.h"

#include "scene/SceneFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zem {

namespace {

constexpr int kMaxNoteBytes = 256;

QByteArray notePath(const ScenePath& scene)
{
    return scene.native() + "-upgrading";
}

} // namespace

UpgradeNote::UpgradeNote(QByteArray native, int fd) : m_native(std::move(native)), m_fd(fd) {}

// The name goes first, while the lock is still held; closing first would let another program take
// the note for a stale one.
UpgradeNote::~UpgradeNote()
{
    ::unlink(m_native.constData());
    ::close(m_fd);
}

std::unique_ptr<UpgradeNote> UpgradeNote::write(const ScenePath& scene, const QString& program)
{
    const QByteArray native = notePath(scene);
    // O_EXCL makes this fail when any note is already there, even a stale one.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0)
        return nullptr;
    const QByteArray text = program.toUtf8().left(kMaxNoteBytes);
    if (!lockNow(fd) || ::write(fd, text.constData(), std::size_t(text.size())) != text.size()) {
        ::unlink(native.constData());
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<UpgradeNote>(new UpgradeNote(native, fd));
}

void UpgradeNote::removeStale(const ScenePath& scene)
{
    const QByteArray native = notePath(scene);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat info {};
    // A lock that cannot be had means an upgrade is still running, and its note stays.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && lockNow(fd))
        ::unlink(native.constData());
    ::close(fd);
}

QString UpgradeNote::program(const ScenePath& scene)
{
    const Result<QByteArray> text = readFileHead(ScenePath::fromNative(notePath(scene)), kMaxNoteBytes);
    return text ? QString::fromUtf8(*text).trimmed() : QString();
}

} // namespace zem
