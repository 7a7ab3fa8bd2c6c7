// Format 1 files, read as before and upgraded to format 2 without losing anything.
#include "scene/DbMapped.h"
#include "scene/SceneReader.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "scene/SceneUpgrade.h"
#include "tests/support/CheckResult.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// A plain SQLite connection beside the scene classes, so that a test can write what those classes
// would refuse and compare what is really stored. It owns its handle, and a temporary such as
// Db(file).exec(...) closes it at the end of the statement, which leaves no lock behind for the
// upgrade that follows.
struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const QString& file)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error and is not created empty, so a
        // wrong path cannot add an entry to the folder under test.
        sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so each
    // statement made on the handle has to be finalized before the Db goes out of scope.
    ~Db() { sqlite3_close(handle); }
    // Runs all statements of the string in turn and stops at the first that fails. Outside an
    // explicit transaction the statements before it stay committed.
    bool exec(const char* sql, QString* error = nullptr) const
    {
        char* message = nullptr;
        const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK && error)
            *error = QString::fromUtf8(message ? message : sqlite3_errmsg(handle));
        // The message is allocated by SQLite and must go back to it. It is null when nothing
        // failed, which sqlite3_free accepts.
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }
    // Runs one statement with the value bound to ?1. It counts as done only at SQLITE_DONE, so a
    // statement that returns a row gives false.
    bool run(const char* sql, qint64 value) const
    {
        sqlite3_stmt* statement = nullptr;
        const bool ok = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK &&
                        sqlite3_bind_int64(statement, 1, value) == SQLITE_OK && sqlite3_step(statement) == SQLITE_DONE;
        // If preparing failed, the chain above stopped there with statement still null, and
        // finalizing null does nothing.
        sqlite3_finalize(statement);
        return ok;
    }
    // Every row of a query, each value as its column's name, its storage class and its bytes.
    QStringList rows(const char* sql) const
    {
        // A query that cannot be prepared yields its error as the only row, so a comparison with
        // expected rows fails and shows the reason.
        QStringList out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) != SQLITE_OK)
            return {u"cannot prepare: "_s + QString::fromUtf8(sqlite3_errmsg(handle))};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                // The storage class has to be read before the bytes, because sqlite3_column_blob
                // may convert the value. An integer comes back as its decimal text: a user_version
                // of 2 has type 1 and the single byte '2', and so reads "user_version:1:32".
                const int type = sqlite3_column_type(statement, c);
                // For Null and for a zero-length blob this pointer is null, hence the fallback to
                // "" below. The two still differ in the result by their type, 5 for Null and 4 for
                // a blob.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
                values.append(u"%1:%2:%3"_s.arg(QString::fromUtf8(sqlite3_column_name(statement, c)))
                                  .arg(type)
                                  .arg(QString::fromLatin1(
                                      QByteArray(bytes ? bytes : "", sqlite3_column_bytes(statement, c)).toHex())));
            }
            out.append(values.join(u' '));
        }
        sqlite3_finalize(statement);
        return out;
    }
};

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden entries are included and the list is sorted by name, so a journal or a working copy left
// in the folder breaks the comparison with a fixed list.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Everything a reader or another tool could see of a file besides the limits: each table's rows
// with their rowids, the indexes, the views and the identity.
QStringList everything(const QString& file)
{
    Db db(file);
    QStringList all;
    // SELECT * leaves the rowid out, so it is asked for by name; a row that was renumbered then
    // shows up as a difference. The SQL of the tables is not collected, since the upgrade changes
    // their limits.
    all << db.rows("SELECT rowid AS row_id, * FROM Global ORDER BY rowid")
        << db.rows("SELECT rowid AS row_id, * FROM Items ORDER BY rowid")
        << db.rows("SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE type IN ('index', 'view') ORDER BY name")
        << db.rows("SELECT * FROM pragma_index_xinfo('ByType')") << db.rows("PRAGMA application_id");
    return all;
}

// Items made again by another tool: no types, no constraints, no index, and the given extra columns.
QByteArray looseItems(const QByteArray& extra = {})
{
    // Columns without a type have no affinity, so a text '10' stays text and is not turned into a
    // number. The extra columns are spliced in after the last one and must begin with a comma. The
    // closing semicolon lets a caller append further statements.
    return "DROP TABLE Items; CREATE TABLE Items (ItmTop, ItmLeft, ItmWidth, ItmHeight, Key, ItmTooltip, ItmType, "
           "ItmAction, ItmPicEmbedded, ItmPicture, ItmPath, ItmString, ItmHPicEmbedded, ItmHPicture, ItmHPath, "
           "ItmLPicEmbedded, ItmLPicture, ItmLPath, ItmTextColor, ItmHTextColor, ItmFont, ItmLaunchPath, "
           "ItmLaunchParams, ItmLaunchStyle, ItmPassword" +
           extra + ");";
}

} // namespace

// Qt Test runs the private slots as tests, calling init() before each one and before each data
// row, so no test sees files of another. A slot ending in _data fills the table for the slot of
// the same name.
class TestSceneUpgrade : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readersTakeBothFormats_data();
    void readersTakeBothFormats();
    void writersKeepTheFormatsLimits();
    void upgradedFileIsTheNewLayout();
    void upgradeKeepsEveryByte();
    void upgradeRefusesWhatItCannotKeep_data();
    void upgradeRefusesWhatItCannotKeep();
    void upgradeFailsWhileAnotherProgramHoldsTheFile_data();
    void upgradeFailsWhileAnotherProgramHoldsTheFile();
    void upgradeOfReadOnlyFileFails();
    void currentAndNewerFiles();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString scene(const QString& name, int format);
    // Replacing the folder in init() deletes the previous one together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSceneUpgrade::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Creates a scene file of the given format in the test's folder and returns its path, even if
// creation failed. The failure is only printed, because QVERIFY returns without a value and cannot
// be used in a function that has a result.
QString TestSceneUpgrade::scene(const QString& name, int format)
{
    const QString file = path(name);
    if (const Result<void> created = CreateSceneFile(ScenePath(file), format); !created)
        qWarning("%s", qPrintable(created.text()));
    return file;
}

void TestSceneUpgrade::readersTakeBothFormats_data()
{
    QTest::addColumn<int>("format");
    // The column is 64 bits wide because the last row's value, 2147483648, is one more than a
    // qint32 can hold.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("readable");
    // The readable rows use the lowest value of their width, -32768 for 16 bits and -2147483648
    // for 32; the others lie above the highest, 32767 and 2147483647.
    QTest::newRow("format 1, 16 bits") << 1 << qint64(-32768) << true;
    QTest::newRow("format 1, beyond 16 bits") << 1 << qint64(40000) << false;
    QTest::newRow("format 2, beyond 16 bits") << 2 << qint64(-2147483648LL) << true;
    QTest::newRow("format 2, beyond 32 bits") << 2 << qint64(2147483648LL) << false;
}

void TestSceneUpgrade::readersTakeBothFormats()
{
    QFETCH(int, format);
    QFETCH(qint64, value);
    QFETCH(bool, readable);
    // Written as another tool without constraints would, so any value can be there.
    const QString file = scene(u"s.zem"_s, format);
    QString error;
    {
        // The inner block closes this connection before the reader opens the file.
        Db db(file);
        QVERIFY(db.exec("PRAGMA ignore_check_constraints = ON; INSERT INTO Items (Key) VALUES (1)", &error));
        for (const char* sql : {"UPDATE Items SET ItmWidth = ?1", "UPDATE Global SET SceneTop = ?1"})
            QVERIFY2(db.run(sql, value), sql);
    }
    const Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(ScenePath(file));
    QVERIFY_OK(opened);
    // The reader still belongs to opened, which must outlive this pointer.
    SceneReader* reader = opened->get();
    const GlobalRecord global = *reader->readGlobal();
    const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), std::size_t(1));
    if (readable) {
        QCOMPARE(items[0].itmWidth, std::optional<qint32>(qint32(value)));
        QCOMPARE(global.sceneTop, std::optional<qint32>(qint32(value)));
        QVERIFY(items[0].malformed.isEmpty() && global.malformed.isEmpty());
    } else {
        // A value out of range must not arrive cut down to fit: 40000 forced into 16 bits would
        // read as -25536. The field stays empty and is named in malformed, while reading the row
        // still succeeds.
        QVERIFY(!items[0].itmWidth && !global.sceneTop);
        // The whole set is compared, so a reader that also marked a neighbouring field would fail
        // here.
        QCOMPARE(items[0].malformed, ItemFields{ItemField::ItmWidth});
        QCOMPARE(global.malformed, GlobalFields{GlobalField::SceneTop});
    }
}

void TestSceneUpgrade::writersKeepTheFormatsLimits()
{
    for (int format : {1, 2}) {
        const QString file = scene(u"f%1.zem"_s.arg(format), format);
        auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
        QVERIFY_OK(storeOpened);
        auto& store = *storeOpened;
        ItemRecord item;
        item.key = 7;
        // 40000 lies between the two limits, above 32767 and far below 2147483647, so the same
        // item must be refused in format 1 and stored in format 2.
        item.itmLeft = 40000;
        const Result<void> added = store->addItem(item, {ItemField::ItmLeft});
        QCOMPARE(added.ok(), format == 2);
        if (format == 1) {
            QVERIFY2(added.text().contains(u"ItmLeft of the Items row with Key 7 is 40000, outside -32768 to 32767"_s),
                     qPrintable(added.text()));
            // Nothing was added to the format 1 file, so there is nothing to read back.
            continue;
        }
        QCOMPARE(store->findItem(7)->value().itmLeft, std::optional<qint32>(40000));
        GlobalRecord global;
        // The highest 32-bit value, 2147483647, must pass through the store unchanged.
        global.sceneWidth = std::numeric_limits<qint32>::max();
        QVERIFY_OK(store->updateGlobal(global, {GlobalField::SceneWidth}));
        QCOMPARE(store->readGlobal()->sceneWidth, global.sceneWidth);
    }
}

void TestSceneUpgrade::upgradedFileIsTheNewLayout()
{
    // A plain format-1 file becomes exactly what a new file is.
    const QString old = scene(u"old.zem"_s, 1);
    const QString fresh = scene(u"new.zem"_s, 2);
    const Result<bool> upgraded = upgradeSceneFile(ScenePath(old));
    QVERIFY_OK(upgraded);
    // The result is true when the file was upgraded and false when it already had the current
    // format, which currentAndNewerFiles() checks.
    QVERIFY(*upgraded);
    // Ordered by name because the tables and indexes may have been created in another order; page
    // numbers are left out, as they may differ too.
    const char* layout = "SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name";
    QCOMPARE(Db(old).rows(layout), Db(fresh).rows(layout));
    QCOMPARE(Db(old).rows("PRAGMA user_version"), Db(fresh).rows("PRAGMA user_version"));
    QCOMPARE(entries(m_dir->path()), (QStringList{u"new.zem"_s, u"old.zem"_s}));
    auto storeOpened = SceneStore::open(ScenePath(old), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QCOMPARE(store->formatVersion(), 2);
}

void TestSceneUpgrade::upgradeKeepsEveryByte()
{
    const QString file = scene(u"full.zem"_s, 1);
    // After the statements below, Items holds rowids 7, 40 and 100 with keys 2, 3 and 12: the
    // DELETE goes by rowid and so removes the row with key 1. Only the first Global row gets Owner
    // 'Ann' and SceneLeft 32767, because the UPDATE runs before the second row is inserted.
    QString error;
    // Extra columns of another tool, blobs (one zero-length), Null, rowids with gaps and out of key
    // order, a second Global row, a further index and a view.
    QVERIFY2(
        Db(file).exec("ALTER TABLE Items ADD COLUMN Remarks TEXT;"
                      "ALTER TABLE Global ADD COLUMN Owner TEXT NOT NULL DEFAULT 'nobody' COLLATE NOCASE;"
                      "ALTER TABLE Items ADD COLUMN Weight REAL;"
                      "UPDATE Global SET SceneTop = -32768, SceneLeft = 32767, BGPic = x'', BGColor = '-2147483633', "
                      "  Owner = 'Ann';"
                      "INSERT INTO Global (rowid, SceneInfo, NewKey) VALUES (9, 'second', 50);"
                      "INSERT INTO Items (rowid, Key, ItmTop, ItmPicture, ItmString, Remarks, Weight) VALUES "
                      "  (40, 3, 32767, x'89504e470d0a1a0a00ff', 'dd/mm/yyyy', 'by hand', 2.5),"
                      "  (12, 1, -32768, x'', NULL, NULL, NULL),"
                      "  (7, 2, NULL, NULL, '', 'caf\xc3\xa9', -0.0);"
                      "DELETE FROM Items WHERE rowid = 12; INSERT INTO Items (rowid, Key) VALUES (100, 12);"
                      "CREATE INDEX ByType ON Items(ItmType DESC, ItmString COLLATE NOCASE);"
                      "CREATE VIEW Named AS SELECT Key, ItmString FROM Items;",
                      &error),
        qPrintable(error));
    const QStringList before = everything(file);
    // Bytes 68 to 71 of the SQLite file header hold the application_id. They are compared in the
    // file itself because other tools may identify a file by them without opening it as a
    // database.
    const QByteArray identity = contents(file).mid(68, 4);

    const Result<bool> upgraded = upgradeSceneFile(ScenePath(file));
    QVERIFY_OK(upgraded);
    QVERIFY(*upgraded);
    QCOMPARE(everything(file), before);
    QCOMPARE(contents(file).mid(68, 4), identity);
    QCOMPARE(Db(file).rows("PRAGMA user_version"), QStringList{u"user_version:1:32"_s});
    // No table or index whose name starts with zem may be left from the work; a count of 0 reads
    // as the byte 30.
    QCOMPARE(Db(file).rows("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'zem%'"),
             QStringList{u"count(*):1:30"_s});
    QCOMPARE(entries(m_dir->path()), QStringList{u"full.zem"_s});
    // The extra column kept its default, NOT NULL and collation; the view still reads.
    Db db(file);
    QVERIFY(db.exec("INSERT INTO Global (NewKey) VALUES (77)"));
    // 'ANN' matches the stored 'Ann' only if the column still has its NOCASE collation.
    QCOMPARE(db.rows("SELECT count(*) FROM Global WHERE Owner = 'ANN'"), QStringList{u"count(*):1:31"_s});
    // Type 3 is text, and the bytes spell nobody, the default, because the insert above gave no
    // Owner.
    QCOMPARE(db.rows("SELECT Owner FROM Global WHERE NewKey = 77"), QStringList{u"Owner:3:6e6f626f6479"_s});
    QVERIFY(!db.exec("UPDATE Global SET Owner = NULL"));
    QCOMPARE(db.rows("SELECT count(*) FROM Named"), QStringList{u"count(*):1:33"_s});
    // The new limits hold: 32 bits are taken, more is refused, and the Main index still refuses a key twice.
    QVERIFY(db.exec("UPDATE Items SET ItmLeft = 2147483647 WHERE Key = 3"));
    // One more than the value just stored. The refused statement leaves 2147483647 in place, which
    // the last comparison of this test relies on.
    QVERIFY(!db.exec("UPDATE Items SET ItmLeft = 2147483648 WHERE Key = 3"));
    QVERIFY(!db.exec("INSERT INTO Items (Key) VALUES (3)"));
    QVERIFY(!db.exec("UPDATE Global SET SceneInfo = ''"));

    // The programs read it as before: the first Global row, the items in key order.
    const Result<std::unique_ptr<SceneReader>> opened = openSceneForReading(ScenePath(file));
    QVERIFY_OK(opened);
    SceneReader* reader = opened->get();
    // Global now has three rows, and 32767 was set in the first only.
    QCOMPARE(reader->readGlobal()->sceneLeft, std::optional<qint32>(32767));
    const Result<std::vector<ItemRecord>> itemsRead = reader->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), std::size_t(3));
    // Key 1 went with rowid 12, which leaves these three.
    QCOMPARE((QList<qint32>{items[0].key, items[1].key, items[2].key}), (QList<qint32>{2, 3, 12}));
    QCOMPARE(items[1].itmLeft, std::optional<qint32>(2147483647));
}

void TestSceneUpgrade::upgradeRefusesWhatItCannotKeep_data()
{
    // Each row's SQL is run on a new format 1 file and has to end with a semicolon, because the
    // test appends an INSERT to it. The second column is a part of the expected message.
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("says");
    QTest::newRow("triggers") << QByteArray("CREATE TRIGGER wipe AFTER UPDATE ON Global BEGIN DELETE FROM Items; END;")
                              << u"has triggers (wipe)"_s;
    QTest::newRow("a unique constraint of another tool")
        << looseItems(", Code UNIQUE") << u"UNIQUE or PRIMARY KEY constraint"_s;
    QTest::newRow("a primary key of another tool")
        << looseItems(", Id INTEGER PRIMARY KEY") << u"table Items has a primary key"_s;
    QTest::newRow("an index on an expression")
        << QByteArray("CREATE INDEX Lower ON Items(lower(ItmString));") << u"index Lower is on an expression"_s;
    // Without constraints, another tool stored values that the new table would change or refuse;
    // these fail in the middle, once the new tables exist.
    QTest::newRow("text where a number belongs")
        << looseItems() + "INSERT INTO Items (Key, ItmLeft) VALUES (5, 'x');"
        << u"the Items row with Key 5 cannot be kept as it is: cannot store TEXT value in INTEGER column "
           "Items.ItmLeft"_s;
    // SQLite would store '10' in an INTEGER column as the number 10 without any error. The upgrade
    // has to notice the change of type itself, so the message differs from the one for 'x'.
    QTest::newRow("a number as text")
        << looseItems() + "INSERT INTO Items (Key, ItmLeft) VALUES (8, '10');"
        << u"the Items row with Key 8 cannot be kept as it is: its ItmLeft holds a value of another type"_s;
    QTest::newRow("a path that is too long")
        << QByteArray("PRAGMA ignore_check_constraints = ON; INSERT INTO Items (Key, ItmPath) VALUES (6, "
                      "printf('%.300c', 'p'));")
        << u"the Items row with Key 6 cannot be kept as it is: CHECK constraint failed"_s;
}

void TestSceneUpgrade::upgradeRefusesWhatItCannotKeep()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, says);
    const QString file = scene(u"s.zem"_s, 1);
    QString error;
    QVERIFY2(
        Db(file).exec((sql + "INSERT INTO Items (Key, ItmPicture) VALUES (1, zeroblob(3000));").constData(), &error),
        qPrintable(error));
    // Taken after the preparing connection has closed, so any later difference comes from the
    // upgrade.
    const QByteArray before = contents(file);
    const Result<bool> upgraded = upgradeSceneFile(ScenePath(file));
    QVERIFY_FAILS(upgraded, says);
    QVERIFY2(upgraded.text().startsWith(u"\"%1\" cannot be upgraded to format 2: "_s.arg(file)),
             qPrintable(upgraded.text()));
    // The file must be the same byte for byte even in the rows that fail halfway, after new tables
    // were already made in it.
    QCOMPARE(contents(file), before);
    QCOMPARE(entries(m_dir->path()), QStringList{u"s.zem"_s});
}

void TestSceneUpgrade::upgradeFailsWhileAnotherProgramHoldsTheFile_data()
{
    QTest::addColumn<bool>("writing");
    // A reader lets the upgrade do all its work and then keeps it from committing.
    QTest::newRow("a reader in the middle of reading") << false;
    QTest::newRow("a writer in the middle of writing") << true;
}

void TestSceneUpgrade::upgradeFailsWhileAnotherProgramHoldsTheFile()
{
    QFETCH(bool, writing);
    const QString file = scene(u"held.zem"_s, 1);
    // With three rows, a SELECT that has taken one step is still unfinished and keeps its read
    // lock.
    QVERIFY(Db(file).exec("INSERT INTO Items (Key) VALUES (1), (2), (3);"));
    const QByteArray before = contents(file);
    Db other(file);
    sqlite3_stmt* reading = nullptr;
    if (writing) {
        // BEGIN IMMEDIATE takes the write lock at once, and the uncommitted UPDATE keeps it until
        // the ROLLBACK below.
        QVERIFY(other.exec("BEGIN IMMEDIATE; UPDATE Items SET ItmType = 1;"));
    } else {
        QCOMPARE(sqlite3_prepare_v2(other.handle, "SELECT Key FROM Items", -1, &reading, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(reading), SQLITE_ROW);
    }
    const Result<bool> upgraded = upgradeSceneFile(ScenePath(file));
    QVERIFY_FAILS(upgraded, u"another program is in the middle of changing it"_s);
    // The cause lets a caller tell a file in use from other failures without looking at the text.
    QCOMPARE(upgraded.cause(), FailureCause::Locked);
    // Ends the read and its lock, and must come before other closes its handle. When writing, the
    // statement is null and this does nothing.
    sqlite3_finalize(reading);
    if (writing)
        QVERIFY(other.exec("ROLLBACK"));
    // Compared only after the rollback, since the other program's open transaction has a journal
    // file beside the scene that would show up in the folder.
    QCOMPARE(contents(file), before);
    QCOMPARE(entries(m_dir->path()), QStringList{u"held.zem"_s});
}

void TestSceneUpgrade::upgradeOfReadOnlyFileFails()
{
    const QString file = scene(u"read-only.zem"_s, 1);
    const QByteArray before = contents(file);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Root may write anywhere, so the upgrade runs in a child that has given up root.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The temporary folder is open to its owner only, so it is opened to all before root is
        // given up; otherwise the upgrade would fail at the folder and not at the read-only file.
        if (geteuid() == 0) {
            ::chmod(QFile::encodeName(m_dir->path()).constData(), 0777);
            // The group has to change first, because after setuid the process no longer has the
            // right to change it. Exit status 3 tells the parent that root could not be given up.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
        }
        const Result<bool> upgraded = upgradeSceneFile(ScenePath(file));
        // The outcome goes back as an exit status, because a QVERIFY that failed in the child
        // would be recorded only in the child's copy of the test.
        const bool failed = !upgraded && upgraded.text().contains(u"read-only"_s);
        // _exit runs no destructors, so the child does not delete the temporary folder that the
        // parent still uses.
        _exit(failed ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The exit status means something only after a normal exit; a child ended by a signal fails
    // here.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        QSKIP("no unprivileged user to check a read-only file with");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(contents(file), before);
}

void TestSceneUpgrade::currentAndNewerFiles()
{
    const QString current = scene(u"current.zem"_s, 2);
    const QByteArray before = contents(current);
    const Result<bool> upgraded = upgradeSceneFile(ScenePath(current));
    QVERIFY_OK(upgraded);
    // Success with false: there was nothing to do, and the file must not have been rewritten.
    QVERIFY(!*upgraded);
    QCOMPARE(contents(current), before);

    const QString newer = scene(u"newer.zem"_s, 2);
    // The bytes are taken after this change, so the comparison at the end covers only what the
    // refused upgrade does.
    QVERIFY(Db(newer).exec("PRAGMA user_version = 3"));
    const QByteArray newerBefore = contents(newer);
    QVERIFY_FAILS(upgradeSceneFile(ScenePath(newer)), u"newer version of ZEM Desktop (format 3)"_s);
    QCOMPARE(contents(newer), newerBefore);
}

// The guiless main creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSceneUpgrade)
#include "tst_sceneupgrade.moc"
