#pragma once

#include <QFile>
#include <QStringList>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace zem::test {

// Runs body in a child that has given up root, for a read-only file or folder to mean anything (root
// may write anywhere). The paths listed are handed to the child's user first, and every folder above
// them must let it pass. What comes back: Skipped when there is no user to become, else whether body
// returned true; the child ends with _exit, so body must not rely on destructors.
enum class Unprivileged { Passed, Failed, Skipped };

inline constexpr uid_t unprivilegedUser = 65534;
inline constexpr int noUnprivilegedUser = 3; // the child's exit status when it cannot become that user

inline Unprivileged runUnprivileged(const QStringList& owned, const std::function<bool()>& body)
{
    if (::geteuid() == 0) {
        for (const QString& path : owned) {
            if (::chown(QFile::encodeName(path).constData(), unprivilegedUser, unprivilegedUser) != 0)
                return Unprivileged::Skipped;
        }
    }
    const pid_t child = fork();
    if (child < 0)
        return Unprivileged::Failed;
    if (child == 0) {
        if (::geteuid() == 0 && (setgid(unprivilegedUser) != 0 || setuid(unprivilegedUser) != 0))
            _exit(noUnprivilegedUser);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Unprivileged::Failed;
    if (WEXITSTATUS(status) == noUnprivilegedUser)
        return Unprivileged::Skipped;
    return WEXITSTATUS(status) == 0 ? Unprivileged::Passed : Unprivileged::Failed;
}

} // namespace zem::test
