#pragma once

#include "scene/SceneRecords.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zem {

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
};

// Opens a scene file for reading: an SQLite scene file, or any other container the library knows
// (recognised by content, not by name). nullptr with *error set when the file is not a usable scene.
std::unique_ptr<SceneReader> openSceneForReading(const QString& path, QString* error);

} // namespace zem
