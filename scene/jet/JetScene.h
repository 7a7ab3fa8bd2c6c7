#pragma once

#include "scene/SceneReader.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zem {

namespace jet {
struct Database;
struct Table;
class IsolatedTables;
} // namespace jet

// A scene file in the Jet (Access) format, Jet 3 or Jet 4, read into the same records the SQLite
// store gives. The whole file is read when it is opened and is not kept open; it is never written.
// Embedded pictures come out unwrapped (see unwrapStoredPicture); bytes that are no known picture
// are given as stored.
class JetScene final : public SceneReader {
public:
    static Result<std::unique_ptr<JetScene>> open(const ScenePath& path);

    // The same checks, but the Items rows are not read yet: visitItems reads them once, in the order the
    // file stores them (not by Key), and holds none; readItems and a second visit fail. For a
    // conversion that copies the rows as they come.
    static Result<std::unique_ptr<JetScene>> openStreamed(const ScenePath& path);

    // From tables already read (as readTables gives them); the checks and mapping of open().
    static Result<std::unique_ptr<JetScene>> fromDatabase(const ScenePath& path, const jet::Database& db);

    const ScenePath& path() const override { return m_path; }
    Result<GlobalRecord> readGlobal() override;
    Result<std::vector<ItemRecord>> readItems() override;
    Result<void> visitItems(const std::function<bool(ItemRecord&)>& visit) override;

    int jetVersion() const { return m_version; }

    ~JetScene() override;

private:
    JetScene() = default;
    Result<void> streamItems(const std::function<bool(ItemRecord&)>& visit);

    ScenePath m_path;
    int m_version = 0;
    std::optional<GlobalRecord> m_global; // nullopt when the table has no row
    std::vector<ItemRecord> m_items;      // ascending Key
    // Opened streamed: the child reading the file, stopped at the first Items row.
    std::unique_ptr<jet::IsolatedTables> m_stream;
    std::unique_ptr<jet::Table> m_itemsTable; // its columns
    std::vector<int> m_itemColumns;
};

} // namespace zem
