#pragma once

#include "scene/ScenePath.h"

#include <QString>

namespace zem {

class ZEMScene;

// "Edit This Scene..." on a scene file the user cannot change (the installed demo): the editor would
// only say it is read-only, so the user is offered a copy of their own to edit instead.
class EditCopy {
public:
    // The file the editor is to open for the window: its own when it can be changed. Otherwise, once
    // the user agrees, a copy in their scenes folder (userScenesFolder), which the window shows from
    // then on and which becomes the default scene where the original was. Empty when the user declined
    // or the copy could not be made (the user has been told why).
    static ScenePath sceneToEdit(ZEMScene& scene);

    static QString questionText(const QString& path, const QString& folder);
};

} // namespace zem
