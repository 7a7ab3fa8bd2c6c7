#include "scene/SceneStore.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"
#include "scene/SceneTypes.h"
#include "scene/SceneVfs.h"
#include "scene/SqliteStatement.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// SQLite's length limit bounds a whole row, not one value: room for an item's three pictures and a
// long text at kMaxValueBytes each, and still a bound on what a hostile file can make us allocate.
constexpr int kMaxRowBytes = int(4 * kMaxValueBytes);
// How much of the file's header open() reads: the SQLite header, whose bytes 18 and 19 tell the
// journal mode.
constexpr int kHeaderBytes = 100;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

QString notASceneFile(const QString& path)
{
    return u"%1 is not a ZEM Desktop scene file."_s.arg(quotedPath(path));
}

// Nothing stored in the file may run code or reach outside it.
bool harden(sqlite3* db, int busyTimeoutMs)
{
    const std::pair<int, int> settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_DQS_DML, 0},
        {SQLITE_DBCONFIG_DQS_DDL, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& [op, value] : settings) {
        if (sqlite3_db_config(db, op, value, nullptr) != SQLITE_OK)
            return false;
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxRowBytes);
    sqlite3_extended_result_codes(db, 1);
    if (sqlite3_busy_timeout(db, busyTimeoutMs) != SQLITE_OK)
        return false;
    return sqliteExec(db, "PRAGMA mmap_size = 0") == SQLITE_OK &&
           sqliteExec(db, "PRAGMA trusted_schema = OFF") == SQLITE_OK &&
           sqliteExec(db, "PRAGMA cell_size_check = ON") == SQLITE_OK;
}

// Bytes 18 and 19 of the header are 2 for a database in write-ahead (WAL) mode, 1 otherwise.
bool isWalHeader(const QByteArray& head)
{
    return head.size() >= 20 && (head.at(18) == 2 || head.at(19) == 2);
}

// A -wal file with something in it may hold changes that are not in the file itself yet.
bool walIsPending(const QString& absolute)
{
    struct stat info {};
    return ::stat(encodeNativePath(absolute + u"-wal"_s).constData(), &info) == 0 && info.st_size > 0;
}

QString walPendingText(const QString& absolute)
{
    return u"%1 is in write-ahead (WAL) mode, and changes to it wait in %2, so it cannot be read without "
           "writing beside it. Run \"zemscene upgrade %3\" (or open it in the scene editor) where the file "
           "and its folder can be written: that writes the changes into it and returns it to the rollback "
           "journal."_s.arg(quotedPath(absolute), quotedPath(absolute + u"-wal"_s), absolute);
}

// An SQLite URI for the file with every byte of its name percent-encoded, so nothing in the name can
// act as a URI parameter; immutable=1 reads it without locks, -shm or -wal files.
QByteArray immutableUri(const QString& absolute)
{
    return "file:" + encodeNativePath(absolute).toPercentEncoding("/") + "?immutable=1";
}

bool readPragmaInt(sqlite3* db, const char* sql, qint64* value)
{
    SqliteStatement statement(db, sql);
    if (!statement.isValid() || statement.step() != SQLITE_ROW)
        return false;
    *value = statement.columnInt(0);
    return true;
}

// Checks a table by name, as readers do: an ordinary table holding every column of the layout.
// Extra columns are fine. Problems are added one per line; false on a database error.
bool checkTable(sqlite3* db, const char* table, std::span<const FieldDef> defs, QStringList* problems)
{
    SqliteStatement kind(db, "SELECT type, sql FROM sqlite_schema WHERE name = ?1 COLLATE NOCASE");
    if (!kind.isValid())
        return false;
    kind.bindText(1, QLatin1String(table));
    const int rc = kind.step();
    if (rc == SQLITE_DONE) {
        problems->append(u"There is no table %1."_s.arg(QLatin1String(table)));
        return true;
    }
    if (rc != SQLITE_ROW)
        return false;
    const QString type = kind.columnText(0);
    if (type == u"view") {
        problems->append(u"%1 is a view, not a table."_s.arg(QLatin1String(table)));
        return true;
    }
    if (type != u"table" || kind.columnText(1).startsWith(u"CREATE VIRTUAL", Qt::CaseInsensitive)) {
        problems->append(u"%1 is not an ordinary table."_s.arg(QLatin1String(table)));
        return true;
    }
    // Rows are ordered and the Global row is found by rowid.
    const QByteArray rowidSql = QByteArray("SELECT rowid FROM ") + table + " LIMIT 0";
    if (!SqliteStatement(db, rowidSql.constData()).isValid()) {
        problems->append(u"%1 is a table without row ids, which scene files do not use."_s.arg(QLatin1String(table)));
        return true;
    }

    SqliteStatement columns(db, "SELECT name FROM pragma_table_info(?1)");
    if (!columns.isValid())
        return false;
    columns.bindText(1, QLatin1String(table));
    QSet<QString> present;
    int step = SQLITE_ROW;
    while ((step = columns.step()) == SQLITE_ROW)
        present.insert(columns.columnText(0).toLower());
    if (step != SQLITE_DONE)
        return false;
    for (const FieldDef& def : defs) {
        if (!present.contains(QString::fromLatin1(def.name).toLower()))
            problems->append(u"Table %1 has no column %2."_s.arg(QLatin1String(table), QLatin1String(def.name)));
    }
    return true;
}

} // namespace

SceneStore::SceneStore(sqlite3* db, ScenePath path, Mode mode, int formatVersion)
    : m_db(db), m_path(std::move(path)), m_mode(mode), m_formatVersion(formatVersion)
{
}

SceneStore::~SceneStore()
{
    sqlite3_close_v2(m_db);
}

Failure SceneStore::engineFailure(const QString& verb) const
{
    return sqliteFailure(m_db, m_path.text(), verb);
}

Failure SceneStore::readOnlyFailure() const
{
    return {u"%1 is open for reading only."_s.arg(m_path.quoted()), FailureCause::ReadOnly};
}

Failure SceneStore::limitFailure(const QString& verb, const QString& limit) const
{
    return {u"%1 %2: %3"_s.arg(verb, m_path.quoted(), limit)};
}

Result<std::unique_ptr<SceneStore>> SceneStore::open(const ScenePath& path, Mode mode, int busyTimeoutMs)
{
    if (path.isEmpty())
        return Failure{path.isUnusable() ? u"That name is not a usable file name."_s : u"No scene file was named."_s,
                       FailureCause::Missing};
    if (Result<void> regular = checkRegularFile(path); !regular)
        return regular.failure();
    if (const QString side = sideFileProblem(path); !side.isEmpty())
        return Failure{side, FailureCause::Other};
    const Result<QByteArray> head = readFileHead(path, kHeaderBytes);
    if (!head)
        return head.failure();
    const Failure notAScene{notASceneFile(path.text()), FailureCause::NotAScene};
    // An empty file would open as an empty database; neither is a scene file.
    if (!head->startsWith(QByteArray("SQLite format 3\0", 16)))
        return notAScene;

    const QString& absolute = path.text();
    // Every change needs a journal beside the file; without one the first save would fail only after
    // the user had made changes.
    const QString folder = absolute.left(absolute.lastIndexOf(u'/') + 1);
    const bool folderWritable = ::access(encodeNativePath(folder).constData(), W_OK | X_OK) == 0;
    const Failure folderReadOnly{u"%1 cannot be changed: its folder is read-only."_s.arg(path.quoted()),
                                 FailureCause::ReadOnly};
    // A file in WAL mode cannot even be read for writing there.
    if (mode == Mode::ReadWrite && !folderWritable && isWalHeader(*head))
        return folderReadOnly;
    // Reading a file in WAL mode the usual way makes -wal and -shm files beside it, and fails where
    // they cannot be made. With nothing waiting in -wal, the file itself holds every change.
    const bool readImmutable = mode == Mode::ReadOnly && isWalHeader(*head);
    if (readImmutable && walIsPending(absolute))
        return Failure{walPendingText(absolute), FailureCause::ReadOnly};

    // Never SQLITE_OPEN_CREATE: opening must not make a file, and never the user's name as a URI.
    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
                SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_EXRESCODE;
    if (readImmutable)
        flags |= SQLITE_OPEN_URI;
    const QByteArray name = readImmutable ? immutableUri(absolute) : path.native();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, sceneVfsName());
    DbPtr db(raw);
    auto failDb = [&](const QString& verb) { return sqliteFailure(db.get(), absolute, verb); };
    if (rc != SQLITE_OK)
        return failDb(u"Cannot open"_s);
    if (!harden(db.get(), busyTimeoutMs))
        return failDb(u"Cannot open"_s);
    // SQLite quietly falls back to read-only when the file cannot be written.
    if (mode == Mode::ReadWrite && sqlite3_db_readonly(db.get(), "main") == 1)
        return Failure{u"%1 cannot be changed: the file is read-only."_s.arg(path.quoted()), FailureCause::ReadOnly};

    qint64 applicationId = 0;
    if (!readPragmaInt(db.get(), "PRAGMA application_id", &applicationId))
        return failDb(u"Cannot read"_s);
    if (applicationId != kSceneApplicationId)
        return notAScene;
    qint64 version = 0;
    if (!readPragmaInt(db.get(), "PRAGMA user_version", &version))
        return failDb(u"Cannot read"_s);
    if (version > kSceneFormatVersion)
        return Failure{
            u"%1 was made by a newer version of ZEM Desktop (format %2); this version reads formats %3 to %4."_s
                .arg(path.quoted())
                .arg(version)
                .arg(kOldestSceneFormatVersion)
                .arg(kSceneFormatVersion),
            FailureCause::NotAScene};
    if (version < kOldestSceneFormatVersion)
        return Failure{
            u"%1 is not a ZEM Desktop scene file of a known format (format %2)."_s.arg(path.quoted()).arg(version),
            FailureCause::NotAScene};

    QStringList problems;
    if (!checkTable(db.get(), "Global", globalFieldDefs(), &problems) ||
        !checkTable(db.get(), "Items", itemFieldDefs(), &problems))
        return failDb(u"Cannot read"_s);
    if (!problems.isEmpty())
        return Failure{u"%1 is not a complete scene file:\n"_s.arg(path.quoted()) + problems.join(u'\n'),
                       FailureCause::Damaged};

    // The rollback journal works in read-only and network folders and leaves no side files behind.
    if (mode == Mode::ReadWrite) {
        if (!folderWritable)
            return folderReadOnly;
        SqliteStatement journal(db.get(), "PRAGMA journal_mode = DELETE");
        if (!journal.isValid() || journal.step() != SQLITE_ROW)
            return failDb(u"Cannot open"_s);
        if (journal.columnText(0).compare(u"delete", Qt::CaseInsensitive) != 0)
            return Failure{u"Cannot open %1: its journal cannot be switched from %2 to the rollback journal."_s.arg(
                path.quoted(), journal.columnText(0))};
    }
    return std::unique_ptr<SceneStore>(new SceneStore(db.release(), path, mode, int(version)));
}

Result<void> SceneStore::beginSnapshot()
{
    if (m_snapshot)
        return {};
    // BEGIN alone takes no lock; the first read takes the shared one, which holds this state.
    int rc = sqliteExec(m_db, "BEGIN");
    if (rc == SQLITE_OK) {
        SqliteStatement first(m_db, "SELECT count(*) FROM sqlite_schema");
        rc = first.isValid() ? first.step() : sqlite3_errcode(m_db);
        if (rc == SQLITE_ROW) {
            m_snapshot = true;
            return {};
        }
    }
    Failure failure = engineFailure(u"Cannot read"_s);
    if (failure.cause != FailureCause::Locked)
        failure.cause = FailureCause::Damaged;
    if (!sqlite3_get_autocommit(m_db))
        sqliteExec(m_db, "ROLLBACK");
    return failure;
}

void SceneStore::endSnapshot()
{
    if (m_snapshot && !sqlite3_get_autocommit(m_db))
        sqliteExec(m_db, "COMMIT");
    m_snapshot = false;
}

Result<QStringList> SceneStore::quickCheck()
{
    QStringList problems;
    SqliteStatement check(m_db, "PRAGMA quick_check");
    if (!check.isValid())
        return engineFailure(u"Cannot check"_s);
    int rc = SQLITE_ROW;
    while ((rc = check.step()) == SQLITE_ROW) {
        const QString line = check.columnText(0);
        if (line != u"ok")
            problems.append(line);
    }
    if (rc != SQLITE_DONE)
        return engineFailure(u"Cannot check"_s);
    return problems;
}

} // namespace zem
