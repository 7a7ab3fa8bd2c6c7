#pragma once

#include "platform/shell/ShellBackend.h"

#include <chrono>
#include <memory>

namespace zem {

class LaunchReports; // where the watchers' reports are handed to the thread that made the backend

// Starts plans for real. URLs, folders and documents go to the desktop's opener, xdg-open from PATH
// (a document whose name is not UTF-8 gets its name's own bytes), or, without it, to Qt's own services.
// A URL whose scheme nothing on the desktop opens (xdg-mime knows no handler) is refused with the
// reason. Programs start with posix_spawn, never through a shell, in their own session, with the
// names' own bytes; the launcher waits only for the start itself, and a thread of its own collects the
// program, or the opener, when it ends and tells a watcher of a failure, saying whether it came within
// the early window after the start. Show command 0 (hidden) connects the program's input and output to
// /dev/null; the other codes cannot be imposed on another program's windows under X11 or Wayland and
// change nothing.
class ProcessShellBackend : public ShellBackend {
public:
    explicit ProcessShellBackend(std::chrono::milliseconds earlyWindow = std::chrono::seconds(2));
    // Watchers are told nothing once the backend is gone.
    ~ProcessShellBackend() override;
    ProcessShellBackend(const ProcessShellBackend&) = delete;
    ProcessShellBackend& operator=(const ProcessShellBackend&) = delete;

    bool start(const LaunchPlan& plan, QString* error) override;
    bool startWatched(const LaunchPlan& plan, QString* error, LaunchWatcher watcher) override;

private:
    std::shared_ptr<LaunchReports> m_reports;
    std::chrono::milliseconds m_earlyWindow;
};

} // namespace zem
