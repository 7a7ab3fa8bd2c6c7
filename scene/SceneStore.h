#pragma once

#include "scene/SceneReader.h"
#include "scene/SceneRecords.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace zem {

// An open SQLite scene file. Every statement is prepared with bound parameters, and each row change
// is one short transaction, so the runtime can read a file while the editor writes it.
// Not copyable; one instance per window or dialog that holds the file open.
class SceneStore final : public SceneReader {
public:
    enum class Mode { ReadOnly, ReadWrite };

    // Never creates a file. Refuses (a failure naming the file and the reason) anything that is not
    // an SQLite scene file of a version this library reads, or lacks a table or column.
    // A file in write-ahead (WAL) mode is read without making side files when nothing waits in its
    // -wal file, and refused for reading, with a message saying how to fix it, when something does;
    // opening it for writing returns it to the rollback journal.
    // busyTimeoutMs bounds each wait for another program's commit; a failure that came from that
    // wait running out has the cause Locked.
    static Result<std::unique_ptr<SceneStore>> open(const ScenePath& path, Mode mode,
                                                    int busyTimeoutMs = kSceneBusyTimeoutMs);

    ~SceneStore() override;
    SceneStore(const SceneStore&) = delete;
    SceneStore& operator=(const SceneStore&) = delete;

    const ScenePath& path() const override { return m_path; }
    Mode mode() const { return m_mode; }
    // The file's user_version: 1 (16-bit positions and sizes) or 2.
    int formatVersion() const { return m_formatVersion; }

    Result<int> globalRowCount();
    Result<GlobalRecord> readGlobal() override;
    // Writes the listed fields of the first Global row. A failure when there is no row or the file refuses.
    Result<void> updateGlobal(const GlobalRecord& values, GlobalFields fields);

    Result<std::vector<ItemRecord>> readItems() override;
    Result<void> visitItems(const std::function<bool(ItemRecord&)>& visit) override;
    // An SQLite read transaction, its shared lock taken at once.
    Result<void> beginSnapshot() override;
    void endSnapshot() override;
    // nullopt when no row has that key.
    Result<std::optional<ItemRecord>> findItem(qint32 key);
    // Adds a row with item.key and the listed fields; every other field stays Null.
    // A key already present is refused.
    Result<void> addItem(const ItemRecord& item, ItemFields fields);
    // Writes the listed fields of the row with that key; whether the row exists.
    Result<bool> updateItem(qint32 key, const ItemRecord& values, ItemFields fields);
    // Whether the row existed.
    Result<bool> deleteItem(qint32 key);

    // Writes every field of the first Global row and adds every item with all its fields, in one
    // transaction with one prepared statement per table: for whole scenes made elsewhere. The items are
    // handed over one by one, none held: items calls the writer it is given for each row, in any order
    // of Keys, and returns what stopped it. Each value is checked before it is written; the first
    // failure, the writer's or items' own, rolls everything back and leaves the file as it was.
    using ItemWriter = std::function<Result<void>(const ItemRecord&)>;
    Result<void> importScene(const GlobalRecord& global, const std::function<Result<void>(const ItemWriter&)>& items);

    // Hands out the next key: reads NewKey of the first Global row, stores NewKey + 1 and returns the
    // value read, in one transaction.
    Result<qint32> takeNewKey();

    // The layout written when the design surface closes. Rectangles are in twips, rounded to whole
    // twips when stored; a value outside the file's range (16 bits in format 1, 32 bits in format 2)
    // fails that element only.
    struct ElementRect {
        qint32 key = 0;
        double left = 0;
        double top = 0;
        double width = 0;
        double height = 0;
    };
    struct LayoutOutcome {
        bool globalWritten = false;      // false when Global has no row (nothing is written then)
        std::vector<qint32> skippedKeys; // elements left alone: no row with the key, or refused
    };
    // One transaction, a savepoint per element. The window's rectangle goes into Global when given.
    // A failure (nothing written) when the window rectangle cannot be stored or the file refuses the
    // transaction.
    Result<LayoutOutcome> saveLayout(const std::optional<QRectF>& windowTwips,
                                     const std::vector<ElementRect>& elements);

    // Edits of the design surface, each written at once in one transaction; the whole edit or nothing.
    // Adds every row with every field; a key already present refuses the lot.
    Result<void> addItems(const std::vector<ItemRecord>& items);
    // The same for rows that take new keys, as takeNewKey hands them out one by one, in the same
    // transaction: the keys given, in the order of the rows.
    Result<std::vector<qint32>> addNewItems(std::vector<ItemRecord> items);
    // Deletes the rows with these keys; a key with no row is passed over.
    Result<void> deleteItems(const std::vector<qint32>& keys);
    // Writes the rectangles of these items, rounded to whole twips as saveLayout rounds them. A value
    // outside the file's range refuses the lot, the failure naming the item; a key with no row is
    // passed over.
    Result<void> writeItemRects(const std::vector<ElementRect>& rects);

    // PRAGMA quick_check; the problems it lists, empty when the file is sound.
    Result<QStringList> quickCheck();

    sqlite3* handle() const { return m_db; }

private:
    SceneStore(sqlite3* db, ScenePath path, Mode mode, int formatVersion);

    // The connection's last failure, for the user: "<verb> "<file>": <reason>".
    Failure engineFailure(const QString& verb) const;
    // A write on a connection opened for reading.
    Failure readOnlyFailure() const;
    // A value the file's fields cannot hold.
    Failure limitFailure(const QString& verb, const QString& limit) const;
    // Whether every field of these rows fits the file.
    Result<void> checkNewRows(const std::vector<ItemRecord>& items, const QString& verb) const;
    // Hands out count keys from NewKey inside a transaction the caller holds: the first one.
    Result<qint32> takeKeys(const QString& verb, qint64 count);
    // Adds the rows, every field, inside a transaction the caller holds.
    Result<void> insertRows(const std::vector<ItemRecord>& items, const QString& verb);

    sqlite3* m_db = nullptr;
    ScenePath m_path;
    Mode m_mode;
    int m_formatVersion;
    bool m_snapshot = false;
};

} // namespace zem
