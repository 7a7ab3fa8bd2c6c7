#pragma once

#include "scene/Result.h"

#include <QString>

#include <functional>
#include <memory>

namespace zem {

class SceneStore;

// When the scene file no longer takes the editor's changes (it was deleted or moved while it was being
// edited, the disk is full, ...), the user's work must not be lost: the whole scene as the editor's
// connection still reads it (the Global row and every Items row, pictures included) is copied with
// SQLite's backup API into a new scene file, the changes that did not reach the file are written into
// the copy, and the copy is brought to the current format. It goes beside the old path where possible
// ("NAME (recovered).zem", "NAME (recovered 2).zem", ..., never over an existing file), else into the
// user's state folder ($XDG_STATE_HOME/ZEMEdit/).
class SceneRecovery {
public:
    // What the copy still needs: the changes the scene file did not take.
    using Finish = std::function<Result<void>(SceneStore&)>;

    // The copy, open for further changes; a failure naming both places tried and why each failed.
    static Result<std::unique_ptr<SceneStore>> rescue(SceneStore& source, const Finish& finish);

    // The n-th name tried beside the scene (n from 1): "NAME (recovered).zem", "NAME (recovered n).zem".
    static QString recoveryName(const QString& scenePath, int n);

    // The copy in the empty file at path (made by the caller, so that nothing else has the name); on
    // failure the file is removed again.
    static Result<std::unique_ptr<SceneStore>> copyTo(SceneStore& source, const QString& path, const Finish& finish);

    // The copy in folder, under the first recovery name not taken there; a failure whose text names the
    // place and the reason. Nothing is left behind on failure.
    static Result<std::unique_ptr<SceneStore>> writeCopy(SceneStore& source, const QString& folder,
                                                         const QString& scenePath, const Finish& finish);
};

} // namespace zem
