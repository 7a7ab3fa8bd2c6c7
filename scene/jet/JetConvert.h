#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"

namespace zem {

// Makes a new SQLite scene file at `to` from the Jet scene file `from`: every field and Null as they
// are, keys and NewKey unchanged, embedded pictures as the picture files inside their stored form.
// `from` is only read. `to` must not exist yet (an existing file is refused and left untouched).
// A source value that no scene field can hold is not guessed at: the conversion is refused, naming
// each one. On failure nothing is left at `to` and the failure says why.
Result<void> convertJetScene(const ScenePath& from, const ScenePath& to);

} // namespace zem
