/*
 * Turns a launch request into a plan, hands it to a backend and words whatever goes wrong. A
 * refused plan or failed start is reported by execute itself, before it returns. A failure after a
 * successful start comes back through the watcher that execute passed along, whose early flag
 * decides between message box and error log. Both routes build their cause from the same two
 * helpers, and nothing is stored between calls.
 */
#include "platform/shell/Shell.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/log/ErrorLog.h"

#include <QPointer>
#include <QWidget>

#include <cstring>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kXdgOpenNoMethod = 3; // "a required tool could not be found": nothing opens the target

// How a program ended, as a phrase: "exit status 1", "signal 11 (SIGSEGV)".
QString endText(const LaunchFailure& failure)
{
    // A signal leaves exitStatus at -1, so zero or more means an ordinary exit; signal counts only
    // below this line.
    if (failure.exitStatus >= 0)
        return u"exit status %1"_s.arg(failure.exitStatus);
    // The name comes without its prefix ("SEGV" for 11), hence the SIG in the text, and is null
    // for a number that has none.
    const char* name = ::sigabbrev_np(failure.signal);
    return name ? u"signal %1 (SIG%2)"_s.arg(failure.signal).arg(QString::fromLatin1(name))
                : u"signal %1"_s.arg(failure.signal);
}

// xdg-open's exit codes, as its manual gives them.
QString openerCause(const LaunchFailure& failure)
{
    if (failure.opener == u"xdg-open"_s) {
        switch (failure.exitStatus) {
        case 1:
            return u"xdg-open: error in command line syntax"_s;
        case 2:
            return u"xdg-open: the file does not exist"_s;
        case kXdgOpenNoMethod:
            return u"xdg-open: no method available"_s;
        case 4:
            return u"xdg-open: the action failed"_s;
        default:
            break;
        }
    }
    // Unlisted codes and signals end here: exitStatus -1 with signal 15 gives "xdg-open ended with
    // signal 15 (SIGTERM)".
    return u"%1 ended with %2"_s.arg(failure.opener, endText(failure));
}

} // namespace

void Shell::execute(ShellBackend& backend, QWidget* owner, const QString& path, const QString& parameters,
                    int showCommand)
{
    const LaunchPlan plan = planLaunch(path, parameters, showCommand);
    if (plan.kind == LaunchPlan::Kind::Nothing)
        return;
    QString reason = planRefusal(plan);
    // A plan that planRefusal gives a reason for never reaches the backend; otherwise the backend
    // fills the still empty reason.
    if (reason.isEmpty() && backend.startWatched(plan, &reason, reportFailures(owner, path)))
        return;
    MessageBox::show(owner, failureText(plan, path, reason));
}

QString Shell::failureText(const LaunchPlan& plan, const QString& path, const QString& reason)
{
    switch (plan.kind) {
    case LaunchPlan::Kind::NotFound:
        // One arg call with both values keeps a "%2" inside path as text; chained calls would
        // replace it with the reason.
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

LaunchWatcher Shell::reportFailures(QWidget* owner, const QString& target)
{
    // The owner may be destroyed before the program ends; the guard then gives null instead of a
    // dangling pointer.
    QPointer<QWidget> guard(owner);
    return [guard, target](const LaunchFailure& failure) {
        if (failure.early)
            MessageBox::show(guard.data(), earlyFailureText(target, failure));
        else
            ErrorLog::append(failure.opener.isEmpty() ? u"Program "_s : u"Opening "_s, target,
                             lateFailureText(failure));
    };
}

QString Shell::earlyFailureText(const QString& target, const LaunchFailure& failure)
{
    if (failure.opener.isEmpty())
        return u"Cannot start \"%1\": it ended at once with %2."_s.arg(target, endText(failure));
    if (failure.opener == u"xdg-open"_s && failure.exitStatus == kXdgOpenNoMethod)
        return u"No program is set up to open %1 (%2)"_s.arg(target, openerCause(failure));
    return u"Cannot open \"%1\": %2."_s.arg(target, openerCause(failure));
}

QString Shell::lateFailureText(const LaunchFailure& failure)
{
    // The leading space separates this from the target, which the log entry puts before it.
    if (failure.opener.isEmpty())
        return u" ended with %1..."_s.arg(endText(failure));
    return u" failed: %1..."_s.arg(openerCause(failure));
}

} // namespace zem
