#pragma once

#include "platform/shell/LaunchPlan.h"

#include <QString>

namespace zem {

// Starts a plan without waiting for it. The real backend (ProcessShellBackend) uses QDesktopServices
// and QProcess::startDetached; tests pass a recording one (tests/support/RecordingShellBackend.h).
class ShellBackend {
public:
    virtual ~ShellBackend() = default;
    // False when the start failed; the caller only logs it.
    virtual bool start(const LaunchPlan& plan, QString* error) = 0;
};

} // namespace zem
