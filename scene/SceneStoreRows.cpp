// Reading and writing rows of an open scene file.
#include "scene/SceneStore.h"

#include "scene/SceneColumns.h"
#include "scene/SceneFiles.h"
#include "scene/SqliteStatement.h"
#include "scene/SqliteTransaction.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// The first Global row is the one with the lowest rowid, however another tool ordered it.
constexpr const char* kFirstGlobalRowid = "SELECT rowid FROM Global ORDER BY rowid LIMIT 1";
// Jet found the first row with the key; with no unique index there may be more than one.
constexpr const char* kFirstItemRowid = "SELECT rowid FROM Items WHERE Key = ?1 ORDER BY rowid LIMIT 1";

// Builds the SET list of an UPDATE, such as "A = ?1, D = ?2" when only fields 0 and 3 are chosen.
// Parameters are numbered by position among the chosen fields, not by field index, and order
// receives those fields in the same sequence. order must come in empty, and defs must be indexed
// by the enum's values.
template<typename Field>
QByteArray assignments(std::span<const FieldDef> defs, FieldSet<Field> fields, int count, QList<Field>* order)
{
    QByteArray sql;
    for (int i = 0; i < count; ++i) {
        const auto field = static_cast<Field>(i);
        if (!fields.contains(field))
            continue;
        if (!sql.isEmpty())
            sql += ", ";
        // Appended before the number is taken from order->size(), so the first chosen field
        // becomes ?1; SQLite parameters count from 1.
        order->append(field);
        sql += QByteArray(defs[std::size_t(i)].name) + " = ?" + QByteArray::number(order->size());
    }
    return sql;
}

// Writes the chosen fields of one row. Column names come from the fixed field table; values are bound.
template<typename Field, typename Record, typename Bind>
bool updateRow(sqlite3* db, const char* table, std::span<const FieldDef> defs, FieldSet<Field> fields, int count,
               const Record& values, Bind bind, qint64 rowid)
{
    // The SET list and the bind loop share this list: order[i] supplies the value of parameter i +
    // 1. Changing one side alone would put values into the wrong columns.
    QList<Field> order;
    const QByteArray set = assignments(defs, fields, count, &order);
    // An UPDATE with an empty SET list is not valid SQL, so choosing no fields counts as a success
    // that writes nothing.
    if (order.isEmpty())
        return true;
    // The rowid takes the parameter after the last field: with two chosen fields they are ?1 and
    // ?2, and the rowid is ?3.
    const QByteArray sql =
        "UPDATE " + QByteArray(table) + " SET " + set + " WHERE rowid = ?" + QByteArray::number(order.size() + 1);
    SqliteStatement update(db, sql.constData());
    bool bound = update.isValid();
    for (int i = 0; bound && i < order.size(); ++i)
        bound = bind(update, i + 1, values, order[i]);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so true does not prove that a row
    // changed. The callers look the rowid up first, in the same transaction.
    return bound && update.bindInt(int(order.size()) + 1, rowid) && update.step() == SQLITE_DONE;
}

// Looks up a rowid; 0 with *found false when there is no such row, false on a database error.
bool findRowid(sqlite3* db, const char* sql, std::optional<qint32> key, qint64* rowid, bool* found)
{
    // The statement lives only inside this function, so no read is left open on the table when the
    // caller goes on to write or commit.
    SqliteStatement statement(db, sql);
    if (!statement.isValid())
        return false;
    // The query for the first Global row has no parameter and is called with nullopt; the one for
    // Items needs the key.
    if (key)
        statement.bindInt(1, *key);
    const int rc = statement.step();
    *found = rc == SQLITE_ROW;
    *rowid = *found ? statement.columnInt(0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// A twips value as a position or size field of the file's format holds it, or nullopt when it does
// not fit.
std::optional<qint32> wholeTwips(double value, const IntegerRange& range)
{
    // NaN must be turned away here, because it compares false with both limits below and would
    // reach the cast.
    if (!std::isfinite(value))
        return std::nullopt;
    // Ties go to even, the usual conversion of a float into an integer field.
    const double rounded = std::nearbyint(value);
    // The rounded value is what gets compared, and still as a double, since casting one that does
    // not fit qint32 is undefined. With a maximum of 32767, 32767.4 becomes 32767 and is accepted,
    // while 32767.5 becomes 32768 and is refused. Ties: 2.5 gives 2, 3.5 gives 4.
    if (rounded < double(range.min) || rounded > double(range.max))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

// The query itself succeeded here, so the connection has no error to report and engineFailure
// would have no reason to show. The text is made from the path instead.
Failure noGlobalRow(const QString& verb, const ScenePath& path)
{
    return {u"%1 %2: its Global table has no row."_s.arg(verb, path.quoted())};
}

// Used both when a lookup finds the key before the insert and when importScene learns of it from
// the constraint that refused the row.
Failure keyTaken(const QString& verb, const ScenePath& path, qint32 key)
{
    return {u"%1 %2: an item with Key %3 is already there."_s.arg(verb, path.quoted()).arg(key)};
}

} // namespace

// An empty table is a count of 0, not a failure. count(*) yields exactly one row, so any other
// result of the step is an error.
Result<int> SceneStore::globalRowCount()
{
    SqliteStatement count(m_db, "SELECT count(*) FROM Global");
    if (!count.isValid() || count.step() != SQLITE_ROW)
        return engineFailure(u"Cannot read"_s);
    return int(count.columnInt(0));
}

// Takes the row with the lowest rowid, the same one the writing methods pick through
// kFirstGlobalRowid, so what is read here is what updateGlobal changes.
Result<GlobalRecord> SceneStore::readGlobal()
{
    const QByteArray sql = "SELECT " + globalColumnList() + " FROM Global ORDER BY rowid LIMIT 1";
    SqliteStatement select(m_db, sql.constData());
    if (!select.isValid())
        return engineFailure(u"Cannot read"_s);
    const int rc = select.step();
    if (rc == SQLITE_ROW)
        return readGlobalRow(select, m_formatVersion);
    // An empty table is told apart from an engine error: the statement ended normally, so the
    // failure gets its own text and the cause Damaged.
    if (rc == SQLITE_DONE)
        return Failure{u"%1 has no scene settings: its Global table is empty."_s.arg(m_path.quoted()),
                       FailureCause::Damaged};
    return engineFailure(u"Cannot read"_s);
}

// Collects what visitItems hands out, in its order. If the read breaks off midway, the rows
// gathered so far are dropped and only the failure is returned.
Result<std::vector<ItemRecord>> SceneStore::readItems()
{
    std::vector<ItemRecord> items;
    const Result<void> read = visitItems([&items](ItemRecord& item) {
        // Moving out of the row is allowed because visitItems builds a fresh record for each step
        // and does not use it after the call.
        items.push_back(std::move(item));
        return true;
    });
    if (!read)
        return read.failure();
    return items;
}

// Streams the rows, holding one record at a time. The select stays open while visit runs, so a
// slow callback prolongs the read on the file.
Result<void> SceneStore::visitItems(const std::function<bool(ItemRecord&)>& visit)
{
    // rowid as the second sort key gives rows that share a Key a fixed order. With Key 7 at rowids
    // 3 and 9, the row at 3 comes first, and that is also the one findItem, updateItem and
    // deleteItem act on.
    const QByteArray sql = "SELECT " + itemColumnList() + " FROM Items ORDER BY Key, rowid";
    SqliteStatement select(m_db, sql.constData());
    if (!select.isValid())
        return engineFailure(u"Cannot read"_s);
    int rc = SQLITE_ROW;
    while ((rc = select.step()) == SQLITE_ROW) {
        ItemRecord item = readItemRow(select, m_formatVersion);
        // Stopping early is the visitor's choice and counts as success; the caller cannot tell it
        // from a full pass by the result.
        if (!visit(item))
            return {};
    }
    // The loop ends on anything but a row, so the end of the table must be told apart from an
    // error such as a lock or a failed read. By then visit may already have seen some rows.
    if (rc != SQLITE_DONE)
        return engineFailure(u"Cannot read"_s);
    return {};
}

// Has three outcomes: a record, an empty optional when the query ends without a row, and a
// failure. Among rows that share the key it returns the one with the lowest rowid, the row
// updateItem would write.
Result<std::optional<ItemRecord>> SceneStore::findItem(qint32 key)
{
    const QByteArray sql = "SELECT " + itemColumnList() + " FROM Items WHERE Key = ?1 ORDER BY rowid LIMIT 1";
    SqliteStatement select(m_db, sql.constData());
    if (!select.isValid())
        return engineFailure(u"Cannot read"_s);
    select.bindInt(1, key);
    const int rc = select.step();
    if (rc == SQLITE_ROW)
        return readItemRow(select, m_formatVersion);
    if (rc != SQLITE_DONE)
        return engineFailure(u"Cannot read"_s);
    return std::optional<ItemRecord>();
}

// The steps run in the order mode, limits, transaction, lookup, update, commit. The first two need
// no access to the file, so a refused call takes no lock. An empty field set still needs a Global
// row to succeed.
Result<void> SceneStore::updateGlobal(const GlobalRecord& values, GlobalFields fields)
{
    const QString verb = u"Cannot write"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    if (const QString limit = checkGlobalLimits(values, fields, m_formatVersion); !limit.isEmpty())
        return limitFailure(verb, limit);
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    qint64 rowid = 0;
    bool found = false;
    // Looked up inside the transaction, so the rowid still names the same row when the update
    // runs.
    if (!findRowid(m_db, kFirstGlobalRowid, std::nullopt, &rowid, &found))
        return engineFailure(verb);
    if (!found)
        return noGlobalRow(verb, m_path);
    if (!updateRow(m_db, "Global", globalFieldDefs(), fields, kGlobalFieldCount, values, bindGlobalField, rowid))
        return engineFailure(verb);
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return {};
}

// Only the listed columns are named in the INSERT, which is what leaves the others Null. The
// column list, the placeholders and the order of binding grow together in one loop and must stay
// in step.
Result<void> SceneStore::addItem(const ItemRecord& item, ItemFields fields)
{
    const QString verb = u"Cannot add an item to"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    // The column list below starts with Key on its own. Left in the set, Key would be named twice
    // in the INSERT.
    fields.remove(ItemField::Key);
    if (const QString limit = checkItemLimits(item, fields, m_formatVersion, item.key); !limit.isEmpty())
        return limitFailure(verb, limit);
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    // Checked here as well as by the Main index, which a file from another tool may lack.
    qint64 rowid = 0;
    bool found = false;
    if (!findRowid(m_db, kFirstItemRowid, item.key, &rowid, &found))
        return engineFailure(verb);
    if (found)
        return keyTaken(verb, m_path, item.key);
    QByteArray columns = "Key";
    QByteArray placeholders = "?1";
    // Key is parameter 1, so the first listed field becomes ?2, the next ?3, and so on; order[i]
    // again belongs to parameter i + 1.
    QList<ItemField> order{ItemField::Key};
    for (int i = 0; i < kItemFieldCount; ++i) {
        const auto field = static_cast<ItemField>(i);
        if (!fields.contains(field))
            continue;
        order.append(field);
        columns += QByteArray(", ") + fieldDef(field).name;
        placeholders += ", ?" + QByteArray::number(order.size());
    }
    const QByteArray sql = "INSERT INTO Items (" + columns + ") VALUES (" + placeholders + ")";
    SqliteStatement insert(m_db, sql.constData());
    bool bound = insert.isValid();
    for (int i = 0; bound && i < order.size(); ++i)
        bound = bindItemField(insert, i + 1, item, order[i]);
    // The chain stops at the first failure, so the commit is tried only after the row has gone in.
    if (!bound || insert.step() != SQLITE_DONE || transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return {};
}

// false means that no row has the key and nothing was written; a file that refuses is a failure
// instead. Where several rows share the key, only the first one changes. An empty field set on an
// existing row gives true.
Result<bool> SceneStore::updateItem(qint32 key, const ItemRecord& values, ItemFields fields)
{
    const QString verb = u"Cannot write"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    if (const QString limit = checkItemLimits(values, fields, m_formatVersion, key); !limit.isEmpty())
        return limitFailure(verb, limit);
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    qint64 rowid = 0;
    bool found = false;
    if (!findRowid(m_db, kFirstItemRowid, key, &rowid, &found))
        return engineFailure(verb);
    if (!found)
        return false;
    if (!updateRow(m_db, "Items", itemFieldDefs(), fields, kItemFieldCount, values, bindItemField, rowid))
        return engineFailure(verb);
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return true;
}

// Deletes by rowid rather than by Key, so one call removes one row even if the file holds several
// with that key; a second call would then find the next one.
Result<bool> SceneStore::deleteItem(qint32 key)
{
    const QString verb = u"Cannot delete an item from"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    qint64 rowid = 0;
    bool found = false;
    if (!findRowid(m_db, kFirstItemRowid, key, &rowid, &found))
        return engineFailure(verb);
    if (!found)
        return false;
    SqliteStatement remove(m_db, "DELETE FROM Items WHERE rowid = ?1");
    if (!remove.isValid() || !remove.bindInt(1, rowid) || remove.step() != SQLITE_DONE ||
        transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return true;
}

// Rows already in Items stay, as nothing is deleted first. Only the Global row is overwritten, and
// the new items are added beside what is there.
Result<void> SceneStore::importScene(const GlobalRecord& global,
                                     const std::function<Result<void>(const ItemWriter&)>& items)
{
    const QString verb = u"Cannot write"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    GlobalFields globalFields;
    for (int i = 0; i < kGlobalFieldCount; ++i)
        globalFields.insert(GlobalField(i));
    // Key is part of this set, unlike in addItem, because the INSERT below names every column
    // through itemColumnList.
    ItemFields itemFields;
    for (int i = 0; i < kItemFieldCount; ++i)
        itemFields.insert(ItemField(i));
    // Checked before it is written, so a refusal names the value; the transaction leaves the file as it was.
    if (const QString limit = checkGlobalLimits(global, globalFields, m_formatVersion); !limit.isEmpty())
        return limitFailure(verb, limit);

    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    qint64 rowid = 0;
    bool found = false;
    if (!findRowid(m_db, kFirstGlobalRowid, std::nullopt, &rowid, &found))
        return engineFailure(verb);
    if (!found)
        return noGlobalRow(verb, m_path);
    if (!updateRow(m_db, "Global", globalFieldDefs(), globalFields, kGlobalFieldCount, global, bindGlobalField, rowid))
        return engineFailure(verb);
    // Each row under its Key as its rowid: the file then holds the rows in the order of their Keys,
    // whatever order they come in.
    QByteArray placeholders = "?1";
    // ?1 is the rowid, so the fields take ?2 up to ?(kItemFieldCount + 1). The bind loop below
    // matches this with i + 2: field 0 goes to ?2.
    for (int i = 1; i <= kItemFieldCount; ++i)
        placeholders += ", ?" + QByteArray::number(i + 1);
    const QByteArray sql = "INSERT INTO Items (rowid, " + itemColumnList() + ") VALUES (" + placeholders + ")";
    SqliteStatement insert(m_db, sql.constData());
    if (!insert.isValid())
        return engineFailure(verb);
    // The writer captures this function's statement and transaction by reference, so items may
    // call it only while it runs and must not keep it for later.
    const Result<void> written = items([&](const ItemRecord& item) -> Result<void> {
        if (const QString limit = checkItemLimits(item, itemFields, m_formatVersion, item.key); !limit.isEmpty())
            return limitFailure(verb, limit);
        bool bound = insert.bindInt(1, item.key);
        for (int i = 0; bound && i < kItemFieldCount; ++i)
            bound = bindItemField(insert, i + 2, item, ItemField(i));
        // No lookup comes before each insert, unlike in insertRows; a duplicate is recognised from
        // the constraint that refuses it. The extended code is needed, since the primary one is
        // SQLITE_CONSTRAINT for every kind of constraint.
        if (!bound || insert.step() != SQLITE_DONE) {
            // The Main index, and the rowid, refuse a key that is there already.
            const int code = sqlite3_extended_errcode(m_db);
            return code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_ROWID
                       ? keyTaken(verb, m_path, item.key)
                       : engineFailure(verb);
        }
        // A statement that has been stepped must be reset before SQLite accepts new bindings for
        // the next row.
        insert.reset();
        return {};
    });
    // Covers a failure of the writer that items passed on as well as one of items' own. Returning
    // before the commit drops the Global row written above too.
    if (!written)
        return written;
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return {};
}

// The key is returned only once the raised counter is committed; before that, another program
// could still be given the same number. A key that is then not used is not given back.
Result<qint32> SceneStore::takeNewKey()
{
    const QString verb = u"Cannot take a new item key from"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    const Result<qint32> key = takeKeys(verb, 1);
    if (!key)
        return key;
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return key;
}

// Reserves a run of keys by raising the counter once. With NewKey 41 and count 3 it stores 44 and
// returns 41, and the caller uses 41, 42 and 43. The caller must commit for the reservation to
// last. A count of 0 stores the same number again.
Result<qint32> SceneStore::takeKeys(const QString& verb, qint64 count)
{
    SqliteStatement select(m_db, "SELECT rowid, NewKey FROM Global ORDER BY rowid LIMIT 1");
    const int rc = select.isValid() ? select.step() : SQLITE_ERROR;
    if (rc == SQLITE_DONE)
        return noGlobalRow(verb, m_path);
    if (rc != SQLITE_ROW)
        return engineFailure(verb);
    const qint64 rowid = select.columnInt(0);
    // Read as 64 bits so that the sum below can pass the 32-bit limit and be noticed. With count
    // 1, a NewKey of 2147483646 is still handed out and 2147483647 stored; the next call is
    // refused.
    const qint64 first = select.columnInt(1);
    // A missing or damaged counter must not hand out 0 or a key that may already be in use, and one
    // that would run past the largest key hands out none.
    if (select.columnType(1) != SQLITE_INTEGER || first < std::numeric_limits<qint32>::min() ||
        first + count > std::numeric_limits<qint32>::max())
        return Failure{u"%1 %2: NewKey does not hold a usable number."_s.arg(verb, m_path.quoted()),
                       FailureCause::Damaged};
    SqliteStatement update(m_db, "UPDATE Global SET NewKey = ?1 WHERE rowid = ?2");
    if (!update.isValid() || !update.bindInt(1, first + count) || !update.bindInt(2, rowid) ||
        update.step() != SQLITE_DONE)
        return engineFailure(verb);
    return qint32(first);
}

// Two levels of failure meet here. A bad window rectangle or a failing file ends the whole save,
// while an element that does not fit, has no row or is refused by a constraint only lands in
// skippedKeys and the rest go on.
Result<SceneStore::LayoutOutcome> SceneStore::saveLayout(const std::optional<QRectF>& windowTwips,
                                                         const std::vector<ElementRect>& elements)
{
    LayoutOutcome outcome;
    const QString verb = u"Cannot save the layout in"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    // Every position and size field has the same range in a file of one format.
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmLeft), m_formatVersion);
    std::optional<qint32> left, top, width, height;
    // Checked before the transaction starts, so a window that cannot be stored takes no lock and
    // no element is written.
    if (windowTwips) {
        left = wholeTwips(windowTwips->left(), range);
        top = wholeTwips(windowTwips->top(), range);
        width = wholeTwips(windowTwips->width(), range);
        height = wholeTwips(windowTwips->height(), range);
        if (!left || !top || !width || !height)
            return Failure{
                u"%1 %2: the window's position or size lies outside %3 to %4 twips."_s.arg(verb, m_path.quoted())
                    .arg(range.min)
                    .arg(range.max)};
    }

    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    qint64 globalRowid = 0;
    bool found = false;
    if (!findRowid(m_db, kFirstGlobalRowid, std::nullopt, &globalRowid, &found))
        return engineFailure(verb);
    if (!found)
        return outcome; // an empty Global table: nothing is written

    // Height comes before width in this statement, and top before left in the one for Items below.
    // The bind calls follow each statement's own order, so the two cannot be swapped.
    if (windowTwips) {
        SqliteStatement global(m_db, "UPDATE Global SET SceneLeft = ?1, SceneTop = ?2, SceneHeight = ?3, "
                                     "SceneWidth = ?4 WHERE rowid = ?5");
        if (!global.isValid() || !global.bindInt(1, *left) || !global.bindInt(2, *top) || !global.bindInt(3, *height) ||
            !global.bindInt(4, *width) || !global.bindInt(5, globalRowid) || global.step() != SQLITE_DONE)
            return engineFailure(verb);
    }

    // Both statements are prepared once and reused for each element, which is why the loop resets
    // them around every use.
    SqliteStatement find(m_db, kFirstItemRowid);
    SqliteStatement update(m_db, "UPDATE Items SET ItmTop = ?1, ItmLeft = ?2, ItmWidth = ?3, ItmHeight = ?4 "
                                 "WHERE rowid = ?5");
    if (!find.isValid() || !update.isValid())
        return engineFailure(verb);
    for (const ElementRect& element : elements) {
        const std::optional<qint32> itemTop = wholeTwips(element.top, range);
        const std::optional<qint32> itemLeft = wholeTwips(element.left, range);
        const std::optional<qint32> itemWidth = wholeTwips(element.width, range);
        const std::optional<qint32> itemHeight = wholeTwips(element.height, range);
        // Decided before the savepoint is opened, so there is nothing to undo for this element.
        if (!itemTop || !itemLeft || !itemWidth || !itemHeight) {
            outcome.skippedKeys.push_back(element.key);
            continue;
        }
        // A failure affects this element alone: its row keeps its old values.
        if (sqliteExec(m_db, "SAVEPOINT element") != SQLITE_OK)
            return engineFailure(verb);
        find.reset();
        find.bindInt(1, element.key);
        const int rc = find.step();
        // Stays false both when no row has the key and when the row refuses the update; the checks
        // below use failed to tell the two apart.
        bool written = false;
        // Finding no row is not an error: failed stays SQLITE_OK with written false, and the
        // element is skipped further down. Any other result of the step is kept as the error code.
        int failed = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
        if (rc == SQLITE_ROW) {
            const qint64 rowid = find.columnInt(0);
            update.reset();
            written = update.bindInt(1, *itemTop) && update.bindInt(2, *itemLeft) && update.bindInt(3, *itemWidth) &&
                      update.bindInt(4, *itemHeight) && update.bindInt(5, rowid) && update.step() == SQLITE_DONE;
            // Read straight after the failing call, before later calls on the connection can
            // replace the code.
            if (!written)
                failed = sqlite3_extended_errcode(m_db);
            update.reset();
        }
        // Only what the row refuses (a constraint of the file's) is this element's alone. A full disk, a
        // file gone or an I/O error is the file's: then nothing is written, and the failure says why.
        if (!written && (sqlite3_get_autocommit(m_db) || (failed != SQLITE_OK && (failed & 0xff) != SQLITE_CONSTRAINT)))
            return engineFailure(verb);
        // Ends the lookup's read before the savepoint is rolled back or released.
        find.reset();
        // ROLLBACK TO undoes the element's change but leaves the savepoint open, so the RELEASE
        // below has to run on both paths. Without it, savepoints would pile up, one inside the
        // other.
        if (!written) {
            sqliteExec(m_db, "ROLLBACK TO element");
            outcome.skippedKeys.push_back(element.key);
        }
        if (sqliteExec(m_db, "RELEASE element") != SQLITE_OK)
            return engineFailure(verb);
    }
    if (transaction.commit() != SQLITE_OK) {
        return engineFailure(verb);
    }
    // Set even when no window rectangle was given: it says that a Global row exists and the commit
    // went through, not that the row changed.
    outcome.globalWritten = true;
    return outcome;
}

// All rows are checked against the file's limits before the transaction opens, so one value too
// large refuses the lot without touching the file.
Result<void> SceneStore::addItems(const std::vector<ItemRecord>& items)
{
    const QString verb = u"Cannot add an item to"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    if (const Result<void> fits = checkNewRows(items, verb); !fits)
        return fits;
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    if (const Result<void> inserted = insertRows(items, verb); !inserted)
        return inserted;
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return {};
}

// Takes the rows by value because their keys are overwritten. The counter and the rows share one
// transaction: if an insert fails, NewKey returns to its old value as well. An empty list still
// needs a Global row with a usable NewKey, and gives no keys.
Result<std::vector<qint32>> SceneStore::addNewItems(std::vector<ItemRecord> items)
{
    const QString verb = u"Cannot add an item to"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    if (const Result<void> fits = checkNewRows(items, verb); !fits)
        return fits.failure();
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    // As many keys as rows, as takeNewKey hands them out one by one.
    const Result<qint32> first = takeKeys(verb, qint64(items.size()));
    if (!first)
        return first.failure();
    std::vector<qint32> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Cannot overflow, since takeKeys has already refused a run whose first key plus count
        // exceeds the qint32 maximum.
        items[i].key = *first + qint32(i);
        keys.push_back(items[i].key);
    }
    if (const Result<void> inserted = insertRows(items, verb); !inserted)
        return inserted.failure();
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return keys;
}

// Works on the records alone, without the database, so it can run before a transaction. It stops
// at the first row that does not fit. In addNewItems the rows still carry their incoming keys at
// this point.
Result<void> SceneStore::checkNewRows(const std::vector<ItemRecord>& items, const QString& verb) const
{
    ItemFields itemFields;
    for (int i = 0; i < kItemFieldCount; ++i)
        itemFields.insert(ItemField(i));
    for (const ItemRecord& item : items) {
        if (const QString limit = checkItemLimits(item, itemFields, m_formatVersion, item.key); !limit.isEmpty())
            return limitFailure(verb, limit);
    }
    return {};
}

// Leaves commit and rollback to the caller. On a failure, the rows inserted before it are still
// pending, so the caller must not commit.
Result<void> SceneStore::insertRows(const std::vector<ItemRecord>& items, const QString& verb)
{
    QByteArray placeholders;
    // Here the fields start at ?1, as no rowid is given and SQLite picks it; importScene is
    // shifted by one because it sets the rowid itself.
    for (int i = 1; i <= kItemFieldCount; ++i)
        placeholders += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
    const QByteArray sql = "INSERT INTO Items (" + itemColumnList() + ") VALUES (" + placeholders + ")";
    SqliteStatement insert(m_db, sql.constData());
    if (!insert.isValid())
        return engineFailure(verb);
    for (const ItemRecord& item : items) {
        // Checked here as well as by the Main index, which a file from another tool may lack.
        qint64 rowid = 0;
        bool found = false;
        // The lookup also sees rows this transaction has just added, so a key that occurs twice in
        // items is refused at its second row.
        if (!findRowid(m_db, kFirstItemRowid, item.key, &rowid, &found))
            return engineFailure(verb);
        if (found)
            return keyTaken(verb, m_path, item.key);
        bool bound = true;
        for (int i = 0; bound && i < kItemFieldCount; ++i)
            bound = bindItemField(insert, i + 1, item, ItemField(i));
        if (!bound || insert.step() != SQLITE_DONE)
            return engineFailure(verb);
        insert.reset();
    }
    return {};
}

// Removes at most one row for each entry of keys. Unlike deleteItem, it does not report whether a
// row existed, and an empty list succeeds.
Result<void> SceneStore::deleteItems(const std::vector<qint32>& keys)
{
    const QString verb = u"Cannot delete an item from"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    SqliteStatement remove(m_db, "DELETE FROM Items WHERE rowid = ?1");
    if (!remove.isValid())
        return engineFailure(verb);
    for (const qint32 key : keys) {
        qint64 rowid = 0;
        bool found = false;
        if (!findRowid(m_db, kFirstItemRowid, key, &rowid, &found))
            return engineFailure(verb);
        if (!found)
            continue;
        // Needed from the second deletion on, because the statement was stepped before; on an
        // unused statement it does nothing.
        remove.reset();
        if (!remove.bindInt(1, rowid) || remove.step() != SQLITE_DONE)
            return engineFailure(verb);
    }
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return {};
}

// Two passes: all rectangles are rounded and checked first, then written. This is stricter than
// saveLayout, which skips a bad element. If a key is listed twice, the later rectangle stays.
Result<void> SceneStore::writeItemRects(const std::vector<ElementRect>& rects)
{
    const QString verb = u"Cannot move an item in"_s;
    if (m_mode == Mode::ReadOnly)
        return readOnlyFailure();
    const IntegerRange range = integerRange(fieldDef(ItemField::ItmLeft), m_formatVersion);
    // Holds a rectangle that has already been rounded and found in range, so the writing loop has
    // no values left to refuse.
    struct Whole {
        qint32 key, left, top, width, height;
    };
    std::vector<Whole> whole;
    whole.reserve(rects.size());
    for (const ElementRect& r : rects) {
        const std::optional<qint32> left = wholeTwips(r.left, range);
        const std::optional<qint32> top = wholeTwips(r.top, range);
        const std::optional<qint32> width = wholeTwips(r.width, range);
        const std::optional<qint32> height = wholeTwips(r.height, range);
        if (!left || !top || !width || !height) {
            return Failure{u"%1 %2: the position or size of the item with Key %3 lies outside %4 to %5 twips."_s
                               .arg(verb, m_path.quoted())
                               .arg(r.key)
                               .arg(range.min)
                               .arg(range.max)};
        }
        whole.push_back({r.key, *left, *top, *width, *height});
    }
    SqliteTransaction transaction(m_db);
    if (!transaction.isActive())
        return engineFailure(verb);
    SqliteStatement update(m_db, "UPDATE Items SET ItmTop = ?1, ItmLeft = ?2, ItmWidth = ?3, ItmHeight = ?4 "
                                 "WHERE rowid = ?5");
    if (!update.isValid())
        return engineFailure(verb);
    for (const Whole& r : whole) {
        qint64 rowid = 0;
        bool found = false;
        if (!findRowid(m_db, kFirstItemRowid, r.key, &rowid, &found))
            return engineFailure(verb);
        // No row is created for a missing key, and unlike saveLayout the caller is not told which
        // keys were passed over.
        if (!found)
            continue;
        update.reset();
        if (!update.bindInt(1, r.top) || !update.bindInt(2, r.left) || !update.bindInt(3, r.width) ||
            !update.bindInt(4, r.height) || !update.bindInt(5, rowid) || update.step() != SQLITE_DONE)
            return engineFailure(verb);
    }
    if (transaction.commit() != SQLITE_OK)
        return engineFailure(verb);
    return {};
}

} // namespace zem
