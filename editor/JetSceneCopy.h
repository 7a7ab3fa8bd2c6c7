#pragma once

#include "scene/ScenePath.h"

#include <QString>

#include <optional>

class QWidget;

namespace zem {

// The scene file to edit for a path the user gave. A Jet (Access) scene file is never edited in
// place: the user names a new file in a save dialog, which gets a converted copy, and the copy is
// edited. Any other path is given back as it is. nullopt when the user cancels the dialog, or when
// the copy cannot be made (after a message saying why).
std::optional<ScenePath> sceneFileToEdit(QWidget* parent, const ScenePath& path);

QString jetCopyDialogTitle();

} // namespace zem
