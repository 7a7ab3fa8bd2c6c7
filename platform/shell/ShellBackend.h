#pragma once

#include "platform/shell/LaunchPlan.h"

#include <QString>

#include <functional>

namespace zem {

// How a started plan ended, when it ended with a failure: the program itself, or the opener a URL or
// document was handed to (opener names it, as "xdg-open").
struct LaunchFailure {
    bool early = false;  // within the first seconds after the start, while the user still waits for it
    int exitStatus = -1; // its exit status, or -1 when a signal ended it
    int signal = 0;      // the signal that ended it
    QString opener;
};

// Told, on the thread that started the plan, when what was started ends with a failure.
using LaunchWatcher = std::function<void(const LaunchFailure&)>;

// Starts a plan without waiting for it. The real backend is ProcessShellBackend; tests pass a recording
// one (tests/support/RecordingShellBackend.h).
class ShellBackend {
public:
    virtual ~ShellBackend() = default;
    // False when the start failed; the caller only logs it.
    virtual bool start(const LaunchPlan& plan, QString* error) = 0;
    // As start, and watcher hears of it when what was started ends with a failure. A backend that
    // cannot see how its starts end never calls it.
    virtual bool startWatched(const LaunchPlan& plan, QString* error, LaunchWatcher watcher)
    {
        (void)watcher;
        return start(plan, error);
    }
};

} // namespace zem
