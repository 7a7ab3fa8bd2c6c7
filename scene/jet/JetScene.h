#pragma once

#include "scene/SceneReader.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zem {

namespace jet {
struct Database;
}

// A scene file in the Jet (Access) format, Jet 3 or Jet 4, read into the same records the SQLite
// store gives. The whole file is read when it is opened and is not kept open; it is never written.
// Embedded pictures come out unwrapped (see unwrapStoredPicture); bytes that are no known picture
// are given as stored.
class JetScene final : public SceneReader {
public:
    static Result<std::unique_ptr<JetScene>> open(const ScenePath& path);

    // From tables already read (as readTables gives them); the checks and mapping of open().
    static Result<std::unique_ptr<JetScene>> fromDatabase(const ScenePath& path, const jet::Database& db);

    const ScenePath& path() const override { return m_path; }
    Result<GlobalRecord> readGlobal() override;
    Result<std::vector<ItemRecord>> readItems() override;
    Result<void> visitItems(const std::function<bool(ItemRecord&)>& visit) override;

    int jetVersion() const { return m_version; }

private:
    JetScene() = default;

    ScenePath m_path;
    int m_version = 0;
    std::optional<GlobalRecord> m_global; // nullopt when the table has no row
    std::vector<ItemRecord> m_items;      // ascending Key
};

} // namespace zem
