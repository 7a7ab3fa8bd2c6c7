#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"

#include <QString>

namespace zem {

// Copies an SQLite scene file, with everything it holds (its embedded pictures among it), into folder
// (which must exist) as <name>.zem, or "<name> (2).zem" and so on: never over a file that is there.
// The copy is written under a temporary name and appears whole, in the rollback-journal mode the
// editor writes in, readable by the user alone as the folders made for them are. Linked pictures still
// name the files they named.
Result<ScenePath> copySceneFile(const ScenePath& source, const QString& folder);

// Whether a scene file can be read but not changed here: the file or its folder cannot be written.
// Only an SQLite scene file counts; other containers are copied by the editor when it opens them.
bool isReadOnlySceneFile(const ScenePath& path);

} // namespace zem
