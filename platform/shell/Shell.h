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
    // target and the reason, as a desktop's shell does; so is one whose program or opener fails at
    // once (reportFailures). The caller is told nothing.
    static void execute(ShellBackend& backend, QWidget* owner, const QString& path, const QString& parameters,
                        int showCommand);

    // The message for a plan that could not be started: path as the item holds it, reason from the
    // plan or the backend.
    static QString failureText(const LaunchPlan& plan, const QString& path, const QString& reason);

    // A watcher for a started plan: a failure that comes early is shown in a message box owned by
    // owner (while it exists), naming target and cause; a later one, when the user has long moved on,
    // goes only to the error log.
    static LaunchWatcher reportFailures(QWidget* owner, const QString& target);
    // What the message box says, and what the error log's entry says after the target.
    static QString earlyFailureText(const QString& target, const LaunchFailure& failure);
    static QString lateFailureText(const LaunchFailure& failure);
};

} // namespace zem
