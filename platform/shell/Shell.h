#pragma once

#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ShellBackend.h"

#include <QString>

class QWidget;

namespace zem {

class Shell {
public:
    // Plans and starts; failures are written to stderr, never shown.
    static void execute(QWidget* owner, const QString& path, const QString& parameters, int showCommand);

    static ShellBackend& backend();
    // nullptr restores the real backend. The backend is not owned.
    static void setBackend(ShellBackend* backend);
};

} // namespace zem
