/*
 * Decides which file the editor opens for a path. The first 32 bytes tell whether it is a Jet
 * file; if so, the user picks a target, the scene is converted into it, and the target takes the
 * place of the original path.
 */
#include "editor/JetSceneCopy.h"

#include "editor/frmIntro.h"
#include "platform/app/CommandLine.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneFiles.h"
#include "scene/jet/JetConvert.h"
#include "scene/jet/JetHeader.h"

using namespace Qt::StringLiterals;

namespace zem {

QString jetCopyDialogTitle()
{
    return u"Save a converted copy of the Jet scene file"_s;
}

std::optional<ScenePath> sceneFileToEdit(QWidget* parent, const ScenePath& path)
{
    // Only a regular file is looked into; everything else fails later with the usual message.
    if (path.isEmpty() || !checkRegularFile(path))
        return path;
    const Result<QByteArray> head = readFileHead(path, 32);
    // A file whose start cannot be read is handed back too.
    if (!head || !jet::hasJetSignature(*head))
        return path;

    const QString name =
        FileDialog::getSaveFileName(parent, jetCopyDialogTitle(), frmIntro::sceneFileFilter(), u"zem"_s, path.folder());
    // A blank name means the dialog was cancelled. Trimming serves this test only; the target uses
    // the name as given.
    if (trimSpaces(name).isEmpty())
        return std::nullopt;
    const ScenePath target(name);
    if (const Result<void> converted = convertJetScene(path, target); !converted) {
        MessageBox::show(parent, converted.text());
        return std::nullopt;
    }
    return target;
}

} // namespace zem
