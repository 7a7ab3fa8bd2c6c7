#pragma once

#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ShellBackend.h"

#include <QString>

class QWidget;

namespace zem {

class Shell {
public:
    // Plans and starts through the backend (the program's ProcessShellBackend, or a test's recording
    // one); failures are written to stderr, never shown.
    static void execute(ShellBackend& backend, QWidget* owner, const QString& path, const QString& parameters,
                        int showCommand);
};

} // namespace zem
