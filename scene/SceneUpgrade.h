#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"

namespace zem {

// Brings a scene file of format 1 to the current format (2, with 32-bit positions and sizes), in one
// transaction: Global and Items are rebuilt with the new limits, every row keeps its rowid and every
// value its bytes, and extra columns, the indexes and the application id stay as they are. A file of
// the current format is left alone. Opening the file for the upgrade also returns a file in
// write-ahead mode to the rollback journal, as any opening for writing does.
// Whether this call changed the file; the file is of the current format afterwards. A failure, its
// text for the user naming the file and the reason, when it cannot be upgraded; the file is then
// exactly as it was. A damaged file (cause Damaged) is never upgraded, since copying its rows would
// lose those the damage hides.
Result<bool> upgradeSceneFile(const ScenePath& path);

} // namespace zem
