#pragma once

#include "scene/SceneTypes.h"

#include <QString>

namespace zem {

// Creates a new, empty scene file, of the current format unless told otherwise (an older format is
// for tests of files that older versions made): the Global and Items tables, the Main index and the first Global
// row (NewKey 1, SceneInfo "ZEM Desktop Template", BGEmbedded False, all else Null).
// A path that already names a file is refused and that file is left untouched; a failed creation
// leaves nothing behind. *error holds a text for the user naming the path.
bool CreateSceneFile(const QString& path, QString* error, int formatVersion = kSceneFormatVersion);

// Why a new scene file cannot take this absolute path: something is there already, or beside it
// under a name SQLite would take for the new file's journal or write-ahead files. Empty when free.
QString newSceneNameProblem(const QString& absolutePath);

} // namespace zem
