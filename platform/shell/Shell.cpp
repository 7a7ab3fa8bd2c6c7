#include "platform/shell/Shell.h"

#include <QtDebug>

using namespace Qt::StringLiterals;

namespace zem {

void Shell::execute(ShellBackend& backend, QWidget* owner, const QString& path, const QString& parameters,
                    int showCommand)
{
    Q_UNUSED(owner);
    const LaunchPlan plan = planLaunch(path, parameters, showCommand);
    if (plan.kind == LaunchPlan::Kind::Nothing)
        return;
    if (plan.kind == LaunchPlan::Kind::NotFound) {
        qWarning().noquote() << u"Cannot start \"%1\": no such file, folder or program"_s.arg(path);
        return;
    }
    QString error;
    if (!backend.start(plan, &error))
        qWarning().noquote() << u"Cannot start \"%1\": %2"_s.arg(path, error);
}

} // namespace zem
