/*
 * Finds the file the editor may write for a scene: its own file if that is writable, otherwise a
 * copy in the user's folder, made after the user agrees. An empty path means that nothing is to be
 * edited, because the user declined or a step failed; failures are shown in a message first. The
 * copy must exist before the window switches to it, and the default scene setting changes only
 * after that switch has worked.
 */
#include "runtime/EditCopy.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/settings/Settings.h"
#include "platform/settings/UserFolders.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "scene/SceneCopy.h"
#include "scene/ScenePath.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
// The same file, whatever name each goes by.
bool sameFile(const ScenePath& a, const ScenePath& b)
{
    const QFileInfo first(a.text());
    const QFileInfo second(b.text());
    // canonicalFilePath() resolves symbolic links but is empty for a missing file, so without the
    // exists() tests two missing files would count as the same.
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}
} // namespace

QString EditCopy::questionText(const QString& path, const QString& folder)
{
    return u"%1 is read-only: the editor cannot change it.\n\nEdit a copy of it instead? The copy is made in %2, "
           u"and this window shows the copy from then on."_s.arg(path, folder);
}

ScenePath EditCopy::sceneToEdit(ZEMScene& scene)
{
    const ScenePath& file = scene.sceneFile();
    if (!isReadOnlySceneFile(file))
        return file;
    const QString original = scene.scenePath();
    const QString folder = userScenesFolder();
    if (MessageBox::show(&scene, questionText(original, folder), MsgButtons::YesNo) != MsgAnswer::Yes)
        return {};
    QString error;
    if (!makeUserFolder(folder, &error)) {
        MessageBox::show(&scene, u"No copy of %1 could be made: %2."_s.arg(original, error));
        return {};
    }
    const ScenePath source = file; // the window follows the copy from now on
    const Result<ScenePath> copy = copySceneFile(source, folder);
    if (!copy) {
        MessageBox::show(&scene, copy.text());
        return {};
    }
    const bool wasDefault = sameFile(ScenePath(ZEMMain::currentDefaultScene()), source);
    // If the switch fails, the copy stays on disk and the default scene setting is untouched.
    if (!scene.switchToFile(copy->text())) {
        MessageBox::show(&scene, u"The copy %1 was made, but cannot be read."_s.arg(copy->quoted()));
        return {};
    }
    // Only a scene that was the default passes that role to its copy; for others the setting stays
    // as it is.
    if (wasDefault)
        savePathSetting(ZEMMain::settingsApplication(), ZEMMain::settingsSection(), ZEMMain::settingsKey(),
                        copy->text());
    return *copy;
}

} // namespace zem
