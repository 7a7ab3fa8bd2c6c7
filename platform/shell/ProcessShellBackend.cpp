#include "platform/shell/ProcessShellBackend.h"

#include "scene/NativePath.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kHidden = 0;
constexpr int kQueryTimeoutMs = 10000;

// A started program whose end this process waits for, so that it leaves no zombie behind.
void reapWhenDone(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Starts a program in a session of its own, handing exec the names' own bytes (QProcess would
// re-encode them, losing bytes that are not UTF-8). Never through a shell: the arguments reach the
// program as they are. glibc's posix_spawn reports a failed exec as its result.
bool spawn(const QString& program, const QStringList& arguments, const QString& folder, bool hidden, QString* error)
{
    std::vector<QByteArray> native;
    native.push_back(encodeNativePath(program));
    for (const QString& argument : arguments)
        native.push_back(encodeNativePath(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : native)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // A launched program never reads the desktop's terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (hidden) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    const QByteArray nativeFolder = encodeNativePath(folder);
    if (!folder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, nativeFolder.constData());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // Signals the desktop ignores (SIGPIPE among them) are the program's own business again.
    sigfillset(&mask);
    sigdelset(&mask, SIGKILL);
    sigdelset(&mask, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &mask);

    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }
    reapWhenDone(pid);
    return true;
}

// Whether anything on this desktop opens addresses of the scheme. Web addresses always have a way:
// xdg-open falls back to the browser. Without xdg-mime nobody can tell, and the opener decides.
bool schemeHasHandler(const QString& scheme)
{
    static const QStringList web{u"file"_s, u"http"_s, u"https"_s, u"ftp"_s};
    if (web.contains(scheme, Qt::CaseInsensitive))
        return true;
    const QString query = QStandardPaths::findExecutable(u"xdg-mime"_s);
    if (query.isEmpty())
        return true;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(query, {u"query"_s, u"default"_s, u"x-scheme-handler/"_s + scheme.toLower()});
    if (!process.waitForFinished(kQueryTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return true;
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

// The same opener Qt's own services use when no desktop is running.
bool openWithXdgOpen(const LaunchPlan& plan, QString* error)
{
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty()) {
        if (error)
            *error = u"no program to open it was found (xdg-open is not installed)"_s;
        return false;
    }
    // A document goes as its path, which every opener understands; a URL as typed, fully encoded.
    const QString document = plan.document.isEmpty() ? plan.url.toLocalFile() : plan.document;
    const QString target =
        plan.kind == LaunchPlan::Kind::OpenDocument ? document : plan.url.toString(QUrl::FullyEncoded);
    return spawn(opener, {target}, QString(), false, error);
}

} // namespace

bool ProcessShellBackend::start(const LaunchPlan& plan, QString* error)
{
    switch (plan.kind) {
    case LaunchPlan::Kind::OpenUrl:
        if (!schemeHasHandler(plan.url.scheme())) {
            if (error)
                *error = u"no program is set up to open \"%1:\" addresses"_s.arg(plan.url.scheme());
            return false;
        }
        if (QDesktopServices::openUrl(plan.url))
            return true;
        return openWithXdgOpen(plan, error);
    case LaunchPlan::Kind::OpenDocument:
        // A name that is not UTF-8 has no file: URL that keeps it; the opener gets its bytes instead.
        if (encodeNativePath(plan.document) == plan.document.toUtf8() && QDesktopServices::openUrl(plan.url))
            return true;
        return openWithXdgOpen(plan, error);
    case LaunchPlan::Kind::StartProgram:
        return spawn(plan.program, plan.arguments, plan.workingDirectory, plan.showCommand == kHidden, error);
    case LaunchPlan::Kind::Nothing:
        return true;
    case LaunchPlan::Kind::NotFound:
    case LaunchPlan::Kind::NotExecutable:
        break;
    }
    if (error)
        *error = planRefusal(plan);
    return false;
}

} // namespace zem
