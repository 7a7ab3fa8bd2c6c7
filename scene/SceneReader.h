#pragma once

#include "scene/SceneRecords.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zem {

// Why a scene file could not be read, for a caller that treats the reasons differently.
enum class SceneReadFailure {
    None,
    Missing,   // no file of that name
    Busy,      // another program is committing a change to it: not yet, try again shortly
    NotAScene, // not a scene file, or one of a format this library does not read
    Damaged,   // a scene file that cannot be read: damaged, incomplete or unreadable
};

// How long a read waits for another program's commit to finish before it fails as busy.
inline constexpr int kSceneBusyTimeoutMs = 5000;

// Read access to an open scene file, whatever its container. The runtime only ever reads.
// Error texts name the file and say what is wrong; they are meant for the user.
class SceneReader {
public:
    virtual ~SceneReader() = default;

    virtual QString path() const = 0;

    // The first Global row. nullopt with *error set when the table has no row or cannot be read.
    virtual std::optional<GlobalRecord> readGlobal(QString* error) = 0;

    // Every Items row in ascending Key. False with *error set when the table cannot be read.
    virtual bool readItems(std::vector<ItemRecord>* items, QString* error) = 0;

    // The same rows, one at a time, without holding them all: for files with many or large rows.
    // visit returns false to stop early (which is no failure).
    virtual bool visitItems(const std::function<bool(ItemRecord&)>& visit, QString* error) = 0;

    // From beginSnapshot to endSnapshot every read sees one committed state of the file, however
    // often another program commits meanwhile (which waits for endSnapshot). False with *error and
    // *failure (when given) set when the file cannot be read now. A reader whose file cannot change
    // while it is open needs neither.
    virtual bool beginSnapshot(QString* error, SceneReadFailure* failure);
    virtual void endSnapshot() {}
};

// Opens a scene file for reading: an SQLite scene file, or any other container the library knows
// (recognised by content, not by name). nullptr with *error set when the file is not a usable scene,
// and *failure, when given, saying why. busyTimeoutMs bounds each wait for another program's commit.
std::unique_ptr<SceneReader> openSceneForReading(const QString& path, QString* error,
                                                 SceneReadFailure* failure = nullptr,
                                                 int busyTimeoutMs = kSceneBusyTimeoutMs);

} // namespace zem
