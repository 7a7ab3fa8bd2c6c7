#include "scene/SceneUpgrade.h"

#include "scene/SceneDdl.h"
#include "scene/SceneFiles.h"
#include "scene/SceneSchema.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "scene/SqliteStatement.h"
#include "scene/SqliteTransaction.h"
#include "scene/UpgradeNote.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// The names of the format, which its own SQL writes as they stand (Key among them, which SQLite takes
// as a name although it is also a keyword).
bool isFormatName(const QByteArray& name)
{
    const QString text = QString::fromUtf8(name);
    return globalFieldByName(text) || itemFieldByName(text) ||
           QStringList{u"Global"_s, u"Items"_s, u"Main"_s}.contains(text, Qt::CaseInsensitive);
}

// The name as SQL: as it stands when it is a plain word, else in double quotes.
QByteArray identifier(const QByteArray& name)
{
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    // A plain word can still be a keyword: a column named select is quoted, while a name of the
    // format stays bare. Inside quotes a quote is doubled, so a"b becomes "a""b".
    if (plain.match(QString::fromUtf8(name)).hasMatch() &&
        (isFormatName(name) || !sqlite3_keyword_check(name.constData(), int(name.size()))))
        return name;
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

// Names are kept as UTF-8 bytes, the form in which the SQL is put together here and handed to
// SQLite.
QByteArray utf8(const SqliteStatement& row, int column)
{
    return row.columnText(column).toUtf8();
}

// Why the upgrade cannot go on, for the user; empty while all is well.
struct Refusal {
    QString text;
    explicit operator bool() const { return !text.isEmpty(); }
};

struct Column {
    QByteArray name;
    QByteArray sql; // its definition in the new table
};

// Holds a complete CREATE INDEX statement on the table's final name, built by readIndexes and run
// at the end of rebuild.
struct Index {
    QByteArray sql;
};

// One of the two tables, read from the file before it is rebuilt.
class TablePlan {
public:
    // Takes the name as the format spells it; read replaces it with the file's own spelling. defs
    // is only a view, so the field table must outlive the plan.
    TablePlan(sqlite3* db, const char* table, std::span<const FieldDef> defs) : m_db(db), m_defs(defs)
    {
        m_name = table;
    }

    // Reads what the table holds besides rows; a refusal names what the upgrade cannot keep.
    bool read(Refusal* refusal)
    {
        // SQLite ignores case in table names, so the lookup does too. The spelling found is kept,
        // and the new table is named exactly like the old one.
        SqliteStatement kind(m_db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        SqliteStatement strict(m_db, "SELECT strict FROM pragma_table_list WHERE schema = 'main' AND name = ?1");
        if (!kind.isValid() || !strict.isValid())
            return false;
        kind.bindText(1, QString::fromLatin1(m_name));
        if (kind.step() != SQLITE_ROW)
            return false;
        m_name = utf8(kind, 0);
        strict.bindText(1, QString::fromUtf8(m_name));
        // If the table list has no row for the table, it counts as not STRICT, and extra columns
        // then become ANY.
        m_strict = strict.step() == SQLITE_ROW && strict.columnInt(0) == 1;
        // chooseNames comes last because it needs the column names that readColumns gathers. The
        // chain stops at a database failure, but not at a refusal: a reader that sets one still
        // returns true, and the caller tests the refusal separately.
        return readTriggers(refusal) && readForeignKeys(refusal) && readColumns(refusal) && readIndexes(refusal) &&
               chooseNames(refusal);
    }

    const QByteArray& name() const { return m_name; }

    // Renames the table out of the way, creates it anew with the new limits, copies every row under its
    // rowid, checks that each value came across unchanged, drops the old table and makes the indexes
    // again. Any failure leaves the rest to the transaction's rollback.
    bool rebuild(Refusal* refusal)
    {
        const QByteArray old = identifier(m_oldName);
        const QByteArray table = identifier(m_name);
        QByteArray create = "CREATE TABLE " + table + " (\n";
        QByteArray list;
        // The same list serves as the target of the INSERT and as the source of its SELECT, so
        // each value lands in the column of its own name.
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            create += m_columns[i].sql + (i + 1 < m_columns.size() ? ",\n" : "\n");
            list += (i ? ", " : "") + identifier(m_columns[i].name);
        }
        create += ") STRICT";
        const QByteArray rowid = m_rowidName;
        if (sqliteExec(m_db, ("ALTER TABLE " + table + " RENAME TO " + old).constData()) != SQLITE_OK ||
            !execOne(create))
            return false;

        // Rows are copied one by one, not in a single statement, so that a row the new table
        // refuses can be named in the message.
        SqliteStatement rows(m_db, ("SELECT " + rowid + " FROM " + old + " ORDER BY " + rowid).constData());
        SqliteStatement copy(m_db, ("INSERT INTO " + table + " (" + rowid + ", " + list + ") SELECT " + rowid + ", " +
                                    list + " FROM " + old + " WHERE " + rowid + " = ?1")
                                       .constData());
        if (!rows.isValid() || !copy.isValid())
            return false;
        int rc = SQLITE_ROW;
        while ((rc = rows.step()) == SQLITE_ROW) {
            const qint64 id = rows.columnInt(0);
            copy.bindInt(1, id);
            if (copy.step() != SQLITE_DONE) {
                // Taken before describeRow runs, because its query would replace the connection's
                // last error.
                const QString engine = QString::fromUtf8(sqlite3_errmsg(m_db));
                refusal->text = u"%1 cannot be kept as it is: %2."_s.arg(describeRow(old, id), engine);
                return false;
            }
            copy.reset();
        }
        if (rc != SQLITE_DONE)
            return false;
        // Has to run while both tables exist, hence before the old one is dropped.
        if (!verify(old, table, refusal))
            return false;
        if (sqliteExec(m_db, ("DROP TABLE " + old).constData()) != SQLITE_OK)
            return false;
        // The old table's indexes vanish with it, which frees their names. Creating these any
        // earlier would clash with them.
        for (const Index& index : m_indexes) {
            if (!execOne(index.sql))
                return false;
        }
        return true;
    }

private:
    // Gathers the names of all triggers, so that one message lists everything the user has to
    // remove. A true result says only that the reading worked; refusal tells whether there were
    // any.
    bool readTriggers(Refusal* refusal)
    {
        SqliteStatement triggers(
            m_db,
            "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE ORDER BY name");
        if (!triggers.isValid())
            return false;
        triggers.bindText(1, QString::fromUtf8(m_name));
        QStringList names;
        while (triggers.step() == SQLITE_ROW)
            names.append(triggers.columnText(0));
        if (!names.isEmpty())
            refusal->text = u"its table %1 has triggers (%2), which the upgrade would lose. ZEM Desktop never runs "
                            "them; remove them with another tool to upgrade the file."_s.arg(QString::fromUtf8(m_name),
                                                                                             names.join(u", "_s));
        return true;
    }

    // The new table is created from column definitions alone, so a foreign key clause would have
    // no place in it. count(*) gives a row even when there are no keys, so any other result is a
    // failure.
    bool readForeignKeys(Refusal* refusal)
    {
        SqliteStatement keys(m_db, "SELECT count(*) FROM pragma_foreign_key_list(?1)");
        if (!keys.isValid())
            return false;
        keys.bindText(1, QString::fromUtf8(m_name));
        if (keys.step() != SQLITE_ROW)
            return false;
        if (!*refusal && keys.columnInt(0) > 0)
            refusal->text =
                u"its table %1 has foreign keys, which the upgrade would lose."_s.arg(QString::fromUtf8(m_name));
        return true;
    }

    bool readColumns(Refusal* refusal)
    {
        SqliteStatement columns(
            m_db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1) ORDER BY cid");
        if (!columns.isValid())
            return false;
        columns.bindText(1, QString::fromUtf8(m_name));
        int rc = SQLITE_ROW;
        while ((rc = columns.step()) == SQLITE_ROW) {
            Column column;
            column.name = utf8(columns, 0);
            // Kept in lower case because SQLite ignores case in names, while the search in
            // chooseNames does not.
            m_columnNames.append(QString::fromUtf8(column.name).toLower());
            if (!*refusal && columns.columnInt(5) != 0)
                refusal->text = u"its column %1.%2 is computed from others, which the upgrade cannot keep."_s.arg(
                    QString::fromUtf8(m_name), QString::fromUtf8(column.name));
            if (!*refusal && columns.columnInt(4) != 0)
                refusal->text =
                    u"its table %1 has a primary key, which the upgrade cannot keep."_s.arg(QString::fromUtf8(m_name));
            const FieldDef* known = knownField(QString::fromUtf8(column.name));
            if (known) {
                // The first required field of the format becomes the one that identifies a row in
                // messages. If there is none, describeRow speaks of a row without a number.
                m_key = m_key.isEmpty() && known->required ? column.name : m_key;
                // A column of the format gets the definition of the current version, whatever type
                // the old file gave it.
                column.sql = sceneColumnSql(*known, identifier(column.name), kSceneFormatVersion);
            } else {
                column.sql = extraColumnSql(column.name, utf8(columns, 1), columns.columnInt(2) != 0,
                                            columns.columnType(3) == SQLITE_NULL ? std::nullopt
                                                                                 : std::optional(utf8(columns, 3)));
            }
            m_columns.push_back(std::move(column));
        }
        return rc == SQLITE_DONE;
    }

    // Returns an entry of the field table, which this class does not own, or null for a column
    // that the format does not have.
    const FieldDef* knownField(const QString& name) const
    {
        for (const FieldDef& def : m_defs) {
            if (name.compare(QLatin1String(def.name), Qt::CaseInsensitive) == 0)
                return &def;
        }
        return nullptr;
    }

    // A column another tool added keeps its name, type, NOT NULL, default and collation. A column of
    // a table without STRICT may hold any kind of value, so it becomes ANY, which keeps each as it is.
    QByteArray extraColumnSql(const QByteArray& name, const QByteArray& type, bool notNull,
                              const std::optional<QByteArray>& defaultSql) const
    {
        // The type is reused only from a STRICT table, where it is one that the new STRICT table
        // accepts too. Elsewhere a declared type may be any words at all.
        QByteArray sql = "    " + identifier(name) + (m_strict && !type.isEmpty() ? " " + type : " ANY");
        if (notNull)
            sql += " NOT NULL";
        // The default is SQLite's own text of an expression it parsed; parentheses keep it one term.
        if (defaultSql)
            sql += " DEFAULT (" + *defaultSql + ")";
        // The column listing does not report collations, so SQLite is asked for each. BINARY is
        // the default and needs no clause.
        const char* collation = nullptr;
        if (sqlite3_table_column_metadata(m_db, "main", m_name.constData(), name.constData(), nullptr, &collation,
                                          nullptr, nullptr, nullptr) == SQLITE_OK &&
            collation && qstricmp(collation, "BINARY") != 0)
            sql += " COLLATE " + identifier(collation);
        return sql;
    }

    // Writes each index's SQL afresh from its parts. A unique index Main on the Key column of
    // Items gives CREATE UNIQUE INDEX Main ON Items(Key). Indexes that come from a constraint,
    // cover part of the rows or use an expression are refused.
    bool readIndexes(Refusal* refusal)
    {
        SqliteStatement list(m_db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) ORDER BY name");
        // key = 1 leaves out the columns that SQLite itself appends to an index, such as the
        // rowid.
        SqliteStatement parts(m_db, "SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 "
                                    "ORDER BY seqno");
        if (!list.isValid() || !parts.isValid())
            return false;
        list.bindText(1, QString::fromUtf8(m_name));
        int rc = SQLITE_ROW;
        while ((rc = list.step()) == SQLITE_ROW) {
            const QByteArray name = utf8(list, 0);
            if (*refusal)
                continue;
            // Origin c marks an index made by CREATE INDEX; the other origins belong to
            // constraints in the table's definition.
            if (list.columnText(2) != u"c") {
                refusal->text = u"its table %1 has a UNIQUE or PRIMARY KEY constraint, which the upgrade cannot "
                                "keep."_s.arg(QString::fromUtf8(m_name));
                continue;
            }
            if (list.columnInt(3) != 0) {
                refusal->text = u"its index %1 covers only some rows, which the upgrade cannot keep."_s.arg(
                    QString::fromUtf8(name));
                continue;
            }
            parts.reset();
            parts.bindText(1, QString::fromUtf8(name));
            QByteArray columns;
            while (parts.step() == SQLITE_ROW) {
                // A negative number stands for no ordinary column, so there is no name to put into
                // the new statement.
                if (parts.columnInt(0) < 0) {
                    refusal->text = u"its index %1 is on an expression, which the upgrade cannot keep."_s.arg(
                        QString::fromUtf8(name));
                    break;
                }
                columns += (columns.isEmpty() ? "" : ", ") + identifier(utf8(parts, 1));
                const QByteArray collation = utf8(parts, 3);
                if (collation.compare("BINARY", Qt::CaseInsensitive) != 0)
                    columns += " COLLATE " + identifier(collation);
                if (parts.columnInt(2) != 0)
                    columns += " DESC";
            }
            // Also reached after the break above, with an incomplete column list; the refusal set
            // there keeps rebuild from being called.
            m_indexes.push_back({QByteArray(list.columnInt(1) ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                                 identifier(name) + " ON " + identifier(m_name) + "(" + columns + ")"});
        }
        return rc == SQLITE_DONE;
    }

    // A name for the old table while the new one is made, and a name for the rowid that no column
    // has taken.
    bool chooseNames(Refusal* refusal)
    {
        // A column hides the row id under its own name, so a table with a column named RowID is
        // read through _rowid_ instead.
        for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
            if (!m_columnNames.contains(QLatin1String(candidate))) {
                m_rowidName = candidate;
                break;
            }
        }
        if (m_rowidName.isEmpty() && !*refusal)
            refusal->text = u"its table %1 has columns named rowid, _rowid_ and oid, which hide its row ids."_s.arg(
                QString::fromUtf8(m_name));
        SqliteStatement taken(m_db, "SELECT count(*) FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
        if (!taken.isValid())
            return false;
        // Tries zem_format1_Items, then zem_format1_Items_1, zem_format1_Items_2 and so on, until
        // nothing in the schema has the name.
        for (int n = 0;; ++n) {
            m_oldName = "zem_format1_" + m_name + (n ? "_" + QByteArray::number(n) : QByteArray());
            taken.reset();
            taken.bindText(1, QString::fromUtf8(m_oldName));
            if (taken.step() != SQLITE_ROW)
                return false;
            if (taken.columnInt(0) == 0)
                return true;
        }
    }

    // Runs one statement that may contain text taken from the file, such as a default. If anything
    // but white space follows it, the statement is not run and the result is false.
    bool execOne(const QByteArray& sql)
    {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, &tail) != SQLITE_OK)
            return false;
        // One statement only: nothing after it may run.
        const bool single = tail && QByteArray(tail).trimmed().isEmpty();
        const int rc = single ? sqlite3_step(statement) : SQLITE_MISUSE;
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

    // The table to search is passed in because the rows are under the temporary name during a
    // rebuild; the message uses the name the user knows.
    QString describeRow(const QByteArray& table, qint64 rowid) const
    {
        if (m_key.isEmpty())
            return u"a row of %1"_s.arg(QString::fromUtf8(m_name));
        SqliteStatement key(
            m_db, ("SELECT " + identifier(m_key) + " FROM " + table + " WHERE " + m_rowidName + " = ?1").constData());
        if (key.isValid() && key.bindInt(1, rowid) && key.step() == SQLITE_ROW && key.columnType(0) == SQLITE_INTEGER)
            return u"the %1 row with Key %2"_s.arg(QString::fromUtf8(m_name)).arg(key.columnInt(0));
        return u"an %1 row without a usable Key (row id %2)"_s.arg(QString::fromUtf8(m_name)).arg(rowid);
    }

    // STRICT tables turn text that holds a number into the number, and numbers into text; such a
    // value would read differently afterwards, so it refuses the upgrade instead.
    bool verify(const QByteArray& old, const QByteArray& table, Refusal* refusal)
    {
        // One query per column lets the message name the field. The join works because the copy
        // kept each rowid. Text 12 that became the number 12 is caught by typeof, and the cast to
        // BLOB compares bytes whatever the collation. IS NOT also compares NULL, where <> would
        // give no answer.
        for (const Column& column : m_columns) {
            const QByteArray c = identifier(column.name);
            const QByteArray sql = "SELECT o." + m_rowidName + " FROM " + old + " AS o JOIN " + table + " AS n ON n." +
                                   m_rowidName + " = o." + m_rowidName + " WHERE typeof(o." + c + ") IS NOT typeof(n." +
                                   c + ") OR CAST(o." + c + " AS BLOB) IS NOT CAST(n." + c + " AS BLOB) LIMIT 1";
            SqliteStatement changed(m_db, sql.constData());
            if (!changed.isValid())
                return false;
            const int rc = changed.step();
            if (rc == SQLITE_ROW) {
                refusal->text = u"%1 cannot be kept as it is: its %2 holds a value of another type than the field "
                                "keeps."_s.arg(describeRow(old, changed.columnInt(0)), QString::fromUtf8(column.name));
                return false;
            }
            if (rc != SQLITE_DONE)
                return false;
        }
        return true;
    }

    sqlite3* m_db;
    // The fields the format defines for this table.
    std::span<const FieldDef> m_defs;
    QByteArray m_name;
    // The table's name between the rename and the drop.
    QByteArray m_oldName;
    // The name by which the row id can be reached, chosen by chooseNames.
    QByteArray m_rowidName;
    QByteArray m_key; // the Key column as the file spells it, in Items
    bool m_strict = false;
    QStringList m_columnNames;
    std::vector<Column> m_columns;
    std::vector<Index> m_indexes;
};

enum class Soundness { Sound, Damaged, Unknown };

// PRAGMA integrity_check reads every page of the file: a scan of a table whose pages were swapped
// or overwritten sees only some of its rows, and says nothing. The values it finds wrong (Null, type,
// CHECK) are no damage: the copy refuses those itself, naming the row.
Soundness soundness(sqlite3* db)
{
    static const QRegularExpression valueProblem(u"^(NULL value in |non-\\w+ value in |CHECK constraint failed )"_s);
    SqliteStatement check(db, "PRAGMA integrity_check(100)");
    if (!check.isValid())
        return (sqlite3_errcode(db) & 0xff) == SQLITE_CORRUPT ? Soundness::Damaged : Soundness::Unknown;
    int rc = SQLITE_ROW;
    bool sound = true;
    while ((rc = check.step()) == SQLITE_ROW) {
        const QString line = check.columnText(0);
        sound = sound && (line == u"ok" || valueProblem.match(line).hasMatch());
    }
    if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB || (rc == SQLITE_DONE && !sound))
        return Soundness::Damaged;
    return rc == SQLITE_DONE ? Soundness::Sound : Soundness::Unknown;
}

} // namespace

Result<bool> upgradeSceneFile(const ScenePath& path)
{
    Result<std::unique_ptr<SceneStore>> opened = SceneStore::open(path, SceneStore::Mode::ReadWrite);
    if (!opened)
        return opened.failure();
    const std::unique_ptr<SceneStore> store = std::move(*opened);
    // Opening it for writing undid whatever a stopped upgrade left half-done: its note is stale now.
    UpgradeNote::removeStale(store->path());
    if (store->formatVersion() >= kSceneFormatVersion)
        return false;

    sqlite3* db = store->handle();
    const QString verb = u"Cannot upgrade"_s;
    auto fail = [&](const Refusal& refusal) -> Failure {
        if (refusal)
            return {u"%1 cannot be upgraded to format %2: %3"_s.arg(store->path().quoted())
                        .arg(kSceneFormatVersion)
                        .arg(refusal.text)};
        return sqliteFailure(db, store->path().text(), verb);
    };
    // Renaming a table must not rewrite the views and triggers that name it: the new table takes the
    // old one's name.
    if (sqliteExec(db, "PRAGMA legacy_alter_table = ON") != SQLITE_OK)
        return fail({});
    // Made before the transaction and removed after it: a journal left beside the file without the
    // note is the editor's.
    const std::unique_ptr<UpgradeNote> note = UpgradeNote::write(store->path(), QCoreApplication::applicationName());
    SqliteTransaction transaction(db);
    if (!transaction.isActive())
        return fail({});
    switch (soundness(db)) {
    case Soundness::Sound:
        break;
    case Soundness::Damaged:
        return Failure{u"%1 is damaged, so it is not upgraded to format %2: the upgrade would copy only the rows the "
                       "damage leaves readable. Run \"zemscene check %3\" to see the damage. The file is left as "
                       "it was."_s.arg(store->path().quoted())
                           .arg(kSceneFormatVersion)
                           .arg(store->path().text()),
                       FailureCause::Damaged};
    case Soundness::Unknown:
        return fail({});
    }
    Refusal refusal;
    TablePlan global(db, "Global", globalFieldDefs());
    TablePlan items(db, "Items", itemFieldDefs());
    if (!global.read(&refusal) || !items.read(&refusal) || refusal)
        return fail(refusal);
    if (!global.rebuild(&refusal) || !items.rebuild(&refusal))
        return fail(refusal);
    const QByteArray version = "PRAGMA user_version = " + QByteArray::number(kSceneFormatVersion);
    if (sqliteExec(db, version.constData()) != SQLITE_OK || transaction.commit() != SQLITE_OK)
        return fail({});
    return true;
}

} // namespace zem
