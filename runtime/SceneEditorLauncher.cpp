/*
 * Finds the scene editor on disk and starts it on one scene. start has findEditor search the
 * program's own folder and then those from pathFolders, and fills a LaunchPlan for the shell
 * backend. Both failures, no editor found and a failed start, end in a message for the user.
 */
#include "runtime/SceneEditorLauncher.h"

#include "platform/app/CommandLine.h"
#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ShellBackend.h"
#include "scene/ScenePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
constexpr int kNormal = 1;
} // namespace

QString SceneEditorLauncher::findEditor(const QString& programFolder, const QStringList& pathFolders)
{
    const QStringList names = {u"ZEMEdit"_s, u"zemedit"_s};
    QStringList folders;
    if (!programFolder.isEmpty())
        folders.append(programFolder);
    folders += pathFolders;
    // Both names are tried in one folder before the next, so zemedit in the program folder wins
    // over ZEMEdit in a PATH folder.
    for (const QString& folder : folders) {
        const QString found = QStandardPaths::findExecutable(names.front(), {folder});
        if (!found.isEmpty())
            return found;
        const QString lower = QStandardPaths::findExecutable(names.back(), {folder});
        if (!lower.isEmpty())
            return lower;
    }
    return {};
}

QStringList SceneEditorLauncher::pathFolders()
{
    // An empty entry of PATH stands for the current folder, as the shell reads it.
    QStringList folders = qEnvironmentVariable("PATH").split(QDir::listSeparator());
    // With /usr/bin::/bin the middle one of three entries becomes "."; an unset PATH splits into
    // one empty entry and gives just ".".
    for (QString& folder : folders) {
        if (folder.isEmpty())
            folder = u"."_s;
    }
    return folders;
}

bool SceneEditorLauncher::start(ShellBackend& shell, const QString& programFolder, const ScenePath& scene,
                                QString* message)
{
    const QString editor = findEditor(programFolder, pathFolders());
    if (editor.isEmpty()) {
        *message =
            u"The scene editor ZEMEdit could not be found. It was looked for beside ZEMDSK, in %1, and in "
            "the folders of PATH (%2)."_s.arg(QDir::toNativeSeparators(programFolder), qEnvironmentVariable("PATH"));
        return false;
    }
    LaunchPlan plan;
    plan.kind = LaunchPlan::Kind::StartProgram;
    plan.program = editor;
    // The editor trims a plain command line; the option hands the path over byte for byte.
    plan.arguments = {QLatin1String(kExactPathOption), scene.text()};
    // The editor runs in its own folder, so a relative scene path would be resolved there, not
    // where the runtime was started.
    plan.workingDirectory = QFileInfo(editor).absolutePath();
    plan.showCommand = kNormal;
    QString error;
    if (shell.start(plan, &error))
        return true;
    *message = u"The scene editor %1 could not be started: %2."_s.arg(editor, error);
    return false;
}

} // namespace zem
