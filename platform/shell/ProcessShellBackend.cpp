#include "platform/shell/ProcessShellBackend.h"

#include "scene/NativePath.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace zem {

// Lives as long as any watching thread: the receiver, on the backend's thread, goes with the backend.
class LaunchReports {
public:
    explicit LaunchReports(QObject* receiver) : m_receiver(receiver) {}

    void post(const LaunchWatcher& watcher, const LaunchFailure& failure)
    {
        const std::lock_guard lock(m_mutex);
        if (m_receiver)
            QMetaObject::invokeMethod(
                m_receiver, [watcher, failure] { watcher(failure); }, Qt::QueuedConnection);
    }
    // Reports queued for the receiver are dropped with it.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        delete m_receiver;
        m_receiver = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

namespace {

constexpr int kHidden = 0;
constexpr int kQueryTimeoutMs = 10000;
constexpr auto kEndPoll = std::chrono::milliseconds(20);

struct Watch {
    std::shared_ptr<LaunchReports> reports;
    LaunchWatcher watcher;
    std::chrono::milliseconds earlyWindow{0};
    QString opener; // the opener's name when the program is one
};

// A started program whose end this process waits for, so that it leaves no zombie behind, and whose
// failure the watcher hears of: early while the window after the start lasts, late after it.
void reapWhenDone(pid_t pid, Watch watch)
{
    std::thread([pid, watch = std::move(watch)] {
        const auto windowEnd = std::chrono::steady_clock::now() + watch.earlyWindow;
        int status = 0;
        bool early = false;
        while (std::chrono::steady_clock::now() < windowEnd) {
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                early = true;
                break;
            }
            if (done < 0 && errno != EINTR)
                return;
            std::this_thread::sleep_for(kEndPoll);
        }
        if (!early) {
            while (::waitpid(pid, &status, 0) < 0) {
                if (errno != EINTR)
                    return;
            }
        }
        if (!watch.watcher || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            return;
        LaunchFailure failure;
        failure.early = early;
        failure.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        failure.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        failure.opener = watch.opener;
        watch.reports->post(watch.watcher, failure);
    }).detach();
}

// Starts a program in a session of its own, handing exec the names' own bytes (QProcess would
// re-encode them, losing bytes that are not UTF-8). Never through a shell: the arguments reach the
// program as they are. glibc's posix_spawn reports a failed exec as its result.
bool spawn(const QString& program, const QStringList& arguments, const QString& folder, bool hidden, Watch watch,
           QString* error)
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
    reapWhenDone(pid, std::move(watch));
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

// The opener Qt's own services use too, started here so that its failure can be seen.
bool openWithXdgOpen(const QString& opener, const LaunchPlan& plan, Watch watch, QString* error)
{
    // A document goes as its path, which every opener understands; a URL as typed, fully encoded.
    const QString document = plan.document.isEmpty() ? plan.url.toLocalFile() : plan.document;
    const QString target =
        plan.kind == LaunchPlan::Kind::OpenDocument ? document : plan.url.toString(QUrl::FullyEncoded);
    watch.opener = u"xdg-open"_s;
    return spawn(opener, {target}, QString(), false, std::move(watch), error);
}

bool openThroughDesktop(const LaunchPlan& plan, Watch watch, QString* error)
{
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (!opener.isEmpty())
        return openWithXdgOpen(opener, plan, std::move(watch), error);
    // A name that is not UTF-8 has no file: URL that keeps it, and only xdg-open takes its bytes.
    const bool keepsName =
        plan.kind != LaunchPlan::Kind::OpenDocument || encodeNativePath(plan.document) == plan.document.toUtf8();
    if (keepsName && QDesktopServices::openUrl(plan.url))
        return true;
    if (error)
        *error = u"no program to open it was found (xdg-open is not installed)"_s;
    return false;
}

} // namespace

ProcessShellBackend::ProcessShellBackend(std::chrono::milliseconds earlyWindow)
    : m_reports(std::make_shared<LaunchReports>(new QObject)), m_earlyWindow(earlyWindow)
{
}

ProcessShellBackend::~ProcessShellBackend()
{
    m_reports->close();
}

bool ProcessShellBackend::start(const LaunchPlan& plan, QString* error)
{
    return startWatched(plan, error, {});
}

bool ProcessShellBackend::startWatched(const LaunchPlan& plan, QString* error, LaunchWatcher watcher)
{
    Watch watch{m_reports, std::move(watcher), m_earlyWindow, {}};
    switch (plan.kind) {
    case LaunchPlan::Kind::OpenUrl:
        if (!schemeHasHandler(plan.url.scheme())) {
            if (error)
                *error = u"no program is set up to open \"%1:\" addresses"_s.arg(plan.url.scheme());
            return false;
        }
        return openThroughDesktop(plan, std::move(watch), error);
    case LaunchPlan::Kind::OpenDocument:
        return openThroughDesktop(plan, std::move(watch), error);
    case LaunchPlan::Kind::StartProgram:
        return spawn(plan.program, plan.arguments, plan.workingDirectory, plan.showCommand == kHidden, std::move(watch),
                     error);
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
