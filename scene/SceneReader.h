#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"
#include "scene/SceneRecords.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zem {

// How long a read waits for another program's commit to finish before it fails as busy.
inline constexpr int kSceneBusyTimeoutMs = 5000;

// Read access to an open scene file, whatever its container. The runtime only ever reads.
// Error texts name the file and say what is wrong; they are meant for the user.
class SceneReader {
public:
    virtual ~SceneReader() = default;

    virtual const ScenePath& path() const = 0;

    // The first Global row. A failure when the table has no row or cannot be read.
    virtual Result<GlobalRecord> readGlobal() = 0;

    // Every Items row in ascending Key.
    virtual Result<std::vector<ItemRecord>> readItems() = 0;

    // The same rows, one at a time, without holding them all: for files with many or large rows.
    // visit returns false to stop early (which is no failure).
    virtual Result<void> visitItems(const std::function<bool(ItemRecord&)>& visit) = 0;

    // From beginSnapshot to endSnapshot every read sees one committed state of the file, however
    // often another program commits meanwhile (which waits for endSnapshot). A failure, its cause
    // Locked or Damaged, when the file cannot be read now. A reader whose file cannot change while it
    // is open needs neither.
    virtual Result<void> beginSnapshot();
    virtual void endSnapshot() {}
};

// Opens a scene file for reading: an SQLite scene file, or any other container the library knows
// (recognised by content, not by name). A failure when the file is not a usable scene, its cause
// Missing, Locked (another program is committing a change to it: try again shortly), NotAScene, or
// Damaged. busyTimeoutMs bounds each wait for another program's commit.
Result<std::unique_ptr<SceneReader>> openSceneForReading(const ScenePath& path,
                                                         int busyTimeoutMs = kSceneBusyTimeoutMs);

} // namespace zem
