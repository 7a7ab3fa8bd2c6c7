#pragma once

#include "platform/shell/ShellBackend.h"

namespace zem {

// Starts plans for real. URLs, folders and documents go to the desktop's default handler
// (QDesktopServices; xdg-open from PATH where the platform plugin has no such service, and for a
// document whose name is not UTF-8, which gets its name's own bytes). A URL whose scheme nothing on
// the desktop opens (xdg-mime knows no handler) is refused with the reason. Programs start with
// posix_spawn, never through a shell, in their own session, with the names' own bytes; the launcher
// waits only for the start itself, and a thread of its own collects the program when it ends.
// Show command 0 (hidden) connects the program's input and output to /dev/null; the other codes
// cannot be imposed on another program's windows under X11 or Wayland and change nothing.
class ProcessShellBackend : public ShellBackend {
public:
    bool start(const LaunchPlan& plan, QString* error) override;
};

} // namespace zem
