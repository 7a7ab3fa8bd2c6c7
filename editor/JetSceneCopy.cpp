/*
 * Decides which file the editor opens for a path the user gave. The first bytes of a regular file
 * are checked for the Jet signature, and on a match the scene is converted into a file the user
 * names, whose path is returned instead. A path that cannot be checked is handed back unchanged.
 */
#include "editor/JetSceneCopy.h"

#include "editor/frmIntro.h"
#include "platform/app/CommandLine.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneFiles.h"
#include "scene/jet/JetConvert.h"
#include "scene/jet/JetHeader.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zem {

QString jetCopyDialogTitle()
{
    return u"Save a converted copy of the Jet scene file"_s;
}

std::optional<QString> sceneFileToEdit(QWidget* parent, const QString& path)
{
    // Only a regular file is looked into; everything else fails later with the usual message.
    const QString absolute = absoluteScenePath(path);
    QString ignored;
    bool readable = false;
    if (absolute.isEmpty() || !checkRegularFile(absolute, &ignored))
        return path;
    const QByteArray head = readFileHead(absolute, 32, &readable, &ignored);
    if (!readable || !jet::hasJetSignature(head))
        return path;

    const QString target = FileDialog::getSaveFileName(parent, jetCopyDialogTitle(), frmIntro::sceneFileFilter(),
                                                       u"zem"_s, QFileInfo(absolute).absolutePath());
    // A name of nothing but spaces counts as a cancelled dialog, so no conversion starts.
    if (trimSpaces(target).isEmpty())
        return std::nullopt;
    QString error;
    if (!convertJetScene(absolute, target, &error)) {
        MessageBox::show(parent, error);
        return std::nullopt;
    }
    return target;
}

} // namespace zem
