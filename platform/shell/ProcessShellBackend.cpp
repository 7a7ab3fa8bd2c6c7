#include "platform/shell/ProcessShellBackend.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kHidden = 0;

bool startDetached(QProcess& process, QString* error)
{
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

// The same opener Qt's own services use when no desktop is running.
bool openWithXdgOpen(const LaunchPlan& plan, QString* error)
{
    const QString opener = QStandardPaths::findExecutable(u"xdg-open"_s);
    if (opener.isEmpty()) {
        if (error)
            *error = u"no program to open it was found (xdg-open is not installed)"_s;
        return false;
    }
    QProcess process;
    process.setProgram(opener);
    // A document goes as its path, which every opener understands; a URL as typed, fully encoded.
    const QString target =
        plan.kind == LaunchPlan::Kind::OpenDocument ? plan.url.toLocalFile() : plan.url.toString(QUrl::FullyEncoded);
    process.setArguments({target});
    process.setStandardInputFile(QProcess::nullDevice());
    return startDetached(process, error);
}

} // namespace

bool ProcessShellBackend::start(const LaunchPlan& plan, QString* error)
{
    switch (plan.kind) {
    case LaunchPlan::Kind::OpenUrl:
    case LaunchPlan::Kind::OpenDocument:
        if (QDesktopServices::openUrl(plan.url))
            return true;
        return openWithXdgOpen(plan, error);
    case LaunchPlan::Kind::StartProgram: {
        QProcess process;
        process.setProgram(plan.program);
        process.setArguments(plan.arguments);
        process.setWorkingDirectory(plan.workingDirectory);
        // A launched program never reads the desktop's terminal.
        process.setStandardInputFile(QProcess::nullDevice());
        if (plan.showCommand == kHidden) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
        }
        return startDetached(process, error);
    }
    case LaunchPlan::Kind::Nothing:
        return true;
    case LaunchPlan::Kind::NotFound:
        break;
    }
    if (error)
        *error = u"no such file, folder or program"_s;
    return false;
}

} // namespace zem
