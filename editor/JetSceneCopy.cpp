#include "JetSceneCopy.h"

#include "EditorApp.h"
#include "FileDialog.h"
#include "JetConvert.h"
#include "JetHeader.h"
#include "MessageBox.h"
#include "SceneFiles.h"
#include "frmIntro.h"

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
    if (trimBlanks(target).isEmpty())
        return std::nullopt;
    QString error;
    if (!convertJetScene(absolute, target, &error)) {
        MessageBox::show(parent, error);
        return std::nullopt;
    }
    return target;
}

} // namespace zem
