#pragma once

#include "platform/shell/ShellBackend.h"

namespace zem {

// Starts plans for real. URLs, folders and documents go to the desktop's default handler
// (QDesktopServices; xdg-open from PATH where the platform plugin has no such service). Programs start
// detached with QProcess, never through a shell, in their own session; the launcher waits only for the
// start itself. Show command 0 (hidden) connects the program's input and output to /dev/null; the
// other codes cannot be imposed on another program's windows under X11 or Wayland and change nothing.
class ProcessShellBackend : public ShellBackend {
public:
    bool start(const LaunchPlan& plan, QString* error) override;
};

} // namespace zem
