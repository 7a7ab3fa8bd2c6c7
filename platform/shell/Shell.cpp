/*
 * Turns a launch request into a plan, hands it to the backend, and shows a message box when either
 * the plan or the start fails. A blank path ends silently.
 */
#include "platform/shell/Shell.h"

#include "platform/dialogs/MessageBox.h"

using namespace Qt::StringLiterals;

namespace zem {

void Shell::execute(ShellBackend& backend, QWidget* owner, const QString& path, const QString& parameters,
                    int showCommand)
{
    const LaunchPlan plan = planLaunch(path, parameters, showCommand);
    if (plan.kind == LaunchPlan::Kind::Nothing)
        return;
    // A plan refused here never reaches the backend; otherwise reason is empty and start() fills
    // it in.
    QString reason = planRefusal(plan);
    if (reason.isEmpty() && backend.start(plan, &reason))
        return;
    MessageBox::show(owner, failureText(plan, path, reason));
}

QString Shell::failureText(const LaunchPlan& plan, const QString& path, const QString& reason)
{
    switch (plan.kind) {
    case LaunchPlan::Kind::NotFound:
        // Both values go into one arg() call, so a path that itself contains "%2" is not
        // substituted again.
        return u"Cannot open \"%1\": %2. Check the path in the item's properties, and then try again."_s.arg(path,
                                                                                                             reason);
    case LaunchPlan::Kind::NotExecutable:
        return u"Cannot start \"%1\": %2. Make it executable (for example with chmod +x), and then try again."_s.arg(
            path, reason);
    case LaunchPlan::Kind::StartProgram:
        return u"Cannot start \"%1\": %2."_s.arg(path, reason);
    default:
        return u"Cannot open \"%1\": %2."_s.arg(path, reason);
    }
}

} // namespace zem
