#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"
#include "scene/SceneTypes.h"

namespace zem {

// Creates a new, empty scene file, of the current format unless told otherwise (an older format is
// for tests of files that older versions made): the Global and Items tables, the Main index and the first Global
// row (NewKey 1, SceneInfo "ZEM Desktop Template", BGEmbedded False, all else Null).
// A path that already names a file is refused and that file is left untouched; a failed creation
// leaves nothing behind. A failure's text for the user names the path.
Result<void> CreateSceneFile(const ScenePath& path, int formatVersion = kSceneFormatVersion);

// Refuses a path a new scene file cannot take: something is there already, or beside it under a name
// SQLite would take for the new file's journal or write-ahead files.
Result<void> checkNewSceneName(const ScenePath& path);

} // namespace zem
