#pragma once

#include <QString>

namespace zem {

// Creates a new, empty scene file: the Global and Items tables, the Main index and the first Global
// row (NewKey 1, SceneInfo "ZEM Desktop Template", BGEmbedded False, all else Null).
// A path that already names a file is refused and that file is left untouched; a failed creation
// leaves nothing behind. *error holds a text for the user naming the path.
bool CreateSceneFile(const QString& path, QString* error);

} // namespace zem
