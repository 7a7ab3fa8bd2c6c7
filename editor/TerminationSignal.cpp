/*
 * Lets a termination signal run a normal close on the event loop, backed by a watchdog thread that
 * ends the process if that takes too long. The signal handler records the signal, writes a byte to
 * a pipe and posts a semaphore; the pipe wakes a socket notifier, the semaphore the watchdog. Both
 * sides meet in g_pickedUp, which the notifier sets before it calls the handler.
 */
#include "editor/TerminationSignal.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <semaphore.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zem {

namespace {

int g_pipe[2] = {-1, -1};
sem_t g_signalled;
std::atomic<int> g_signal{0};
std::atomic<bool> g_pickedUp{false};

extern "C" void onSignal(int signal)
{
    // Only async-signal-safe work here: a byte into the pipe, and the watchdog woken.
    g_signal.store(signal);
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    }
    ::sem_post(&g_signalled);
}

// Waits for a signal, then gives the event loop its time to take it and the close its time to end.
void watchdog()
{
    // sem_wait also returns with an error when a signal handler interrupts it, so the wait is
    // repeated.
    while (::sem_wait(&g_signalled) != 0) {
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const auto since = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start); };
    while (!g_pickedUp.load() && since().count() < kPickUpMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Both limits count from the same start: a signal not picked up is raised again after about
    // 1000 ms, one picked up after about 5000 ms in total, not 6000.
    if (g_pickedUp.load()) {
        while (since().count() < kCloseMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int signal = g_signal.load();
    ::signal(signal, SIG_DFL);
    ::kill(::getpid(), signal);
}

} // namespace

void onTerminationSignal(QObject* context, std::function<void()> handler)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    if (::sem_init(&g_signalled, 0, 0) != 0)
        return;
    try {
        // Needs no descriptor: it works also when they have run out.
        std::thread(watchdog).detach();
    } catch (const std::system_error&) {
        return;
    }
    if (::pipe(g_pipe) == 0) {
        // Non-blocking, so that the drain loop ends on an empty pipe and a full one cannot hold up
        // onSignal.
        for (int fd : g_pipe) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
        QObject::connect(notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
            char buffer[16];
            while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
            }
            if (g_pickedUp.exchange(true))
                return;
            handler();
        });
    } else {
        g_pipe[0] = g_pipe[1] = -1;
    }

    // Installed last, since onSignal uses the semaphore and the pipe.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace zem
