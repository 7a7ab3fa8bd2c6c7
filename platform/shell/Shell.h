#pragma once

#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ShellBackend.h"

#include <QString>

class QWidget;

namespace zem {

class Shell {
public:
    // Plans and starts through the backend (the program's ProcessShellBackend, or a test's recording
    // one). A target that cannot be started is reported in a message box owned by owner, naming the
    // target and the reason, as a desktop's shell does; the caller is told nothing.
    static void execute(ShellBackend& backend, QWidget* owner, const QString& path, const QString& parameters,
                        int showCommand);

    // The message for a plan that could not be started: path as the item holds it, reason from the
    // plan or the backend.
    static QString failureText(const LaunchPlan& plan, const QString& path, const QString& reason);
};

} // namespace zem
