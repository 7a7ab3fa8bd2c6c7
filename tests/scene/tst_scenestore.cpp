/*
 * Checks that scene files are created, opened, read and written within the limits of their format,
 * and that unusable files are turned away with a message and left unchanged. Files are made in a
 * temporary folder that init renews before each test, either by CreateSceneFile or by raw SQL
 * through execOn, and then opened with SceneStore or openSceneForReading. execOn closes its
 * connection before it returns, so a change made as another tool would make it is complete when
 * the store looks. looseSchema gives tables without types or constraints, which separates the
 * store's own checks from those of SQLite.
 */
#include "scene/DbMapped.h"
#include "scene/SceneDdl.h"
#include "scene/SceneReader.h"
#include "scene/SceneSchema.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "tests/support/CheckResult.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace zem;

class TestSceneStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void newFile();
    void documentedLayoutIsTheOneCreated();
    void createRefusesExistingName_data();
    void createRefusesExistingName();
    void createLeavesNothingAfterFailure();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void opensFilesOfOtherWriters();
    void wrongTypesAreMalformedNotZero();
    void itemRoundTrip();
    void globalRoundTrip();
    void limitsHoldWithoutConstraints_data();
    void limitsHoldWithoutConstraints();
    void keys();
    void saveLayout_data();
    void saveLayout();
    void saveLayoutRefusesWindowOutOfRange_data();
    void saveLayoutRefusesWindowOutOfRange();
    void systemInfoNeedsFormat2_data();
    void systemInfoNeedsFormat2();
    void saveLayoutWithEmptyGlobal();
    void hotJournalIsReportedPlainly();
    void readOnlyFileIsRefusedForWriting();
    void storedTriggersNeverRun();
    void nameLikeUriOpensThatFile();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Gives the path back even when creation fails. It only warns then, and the caller's next open
    // reports the failure as a test result.
    QString newScene(const QString& name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs SQL on a file with a plain connection, as another tool would.
static bool execOn(const QString& file, const QByteArray& sql, QString* error = nullptr)
{
    sqlite3* db = nullptr;
    // The create flag lets this make a database from nothing, which the tests with looseSchema
    // rely on, as well as change an existing scene.
    int rc =
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    // The message is null when the open failed before any SQL ran, and the text then comes from
    // the connection. It has to be copied before the connection is closed.
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // Both calls accept a null pointer, and a handle from a failed open must be closed too, so
    // there is one way out for all cases.
    sqlite3_free(message);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// A file that is missing or is a folder gives an empty array. Callers compare before and after, so
// these cases compare equal as long as nothing readable appears.
static QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what the file held. A write that takes fewer bytes than given counts as a failure.
static bool writeAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Both tables with every column, no types and no constraints, under other capitalisations.
static QByteArray looseSchema()
{
    auto table = [](const char* name, std::span<const FieldDef> defs) {
        QByteArray sql = QByteArray("CREATE TABLE ") + name + " (";
        // The column list comes from the field definitions the store uses, so a new field appears
        // here by itself. Each column is only a lowercase name, with a comma before each one but
        // the first.
        for (std::size_t i = 0; i < defs.size(); ++i)
            sql += (i ? ", " : "") + QByteArray(defs[i].name).toLower();
        return sql + ");\n";
    };
    // The id and the format number must be set, because a new database has 0 for both and the
    // store refuses such files, as refusesBadFiles shows. Format 1 also fixes the 16-bit ranges
    // that the tests on this schema expect.
    return "PRAGMA application_id = 1514490161; PRAGMA user_version = 1;\n" + table("GLOBAL", globalFieldDefs()) +
           table("items", itemFieldDefs());
}

void TestSceneStore::init()
{
    // Assigning the new folder deletes the one of the test or data row before, with its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestSceneStore::newScene(const QString& name)
{
    const QString file = path(name);
    if (const Result<void> created = CreateSceneFile(ScenePath(file)); !created)
        qWarning("%s", qPrintable(created.text()));
    return file;
}

void TestSceneStore::newFile()
{
    const QString file = newScene(u"new.zem"_s);
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadOnly);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QCOMPARE(store->path().text(), file);
    // The fallback of -1 cannot equal the expected count, so a failed query fails the comparison
    // instead of hiding.
    QCOMPARE(store->globalRowCount().valueOr(-1), 1);
    const Result<GlobalRecord> global = store->readGlobal();
    QVERIFY_OK(global);
    // The counter holds the next key to give out, so the first item of a new scene gets key 1.
    QCOMPARE(global->newKey, std::optional<qint32>(1));
    QCOMPARE(global->sceneInfo, std::optional<QString>(u"ZEM Desktop Template"_s));
    QCOMPARE(global->bgEmbedded, std::optional<bool>(false));
    // Not set means Null in the file, which the reader must keep apart from 0 or empty text.
    QVERIFY(!global->bgPic && !global->sceneTop && !global->sceneLeft && !global->sceneWidth && !global->sceneHeight &&
            !global->bgColor && !global->bgPath);
    QVERIFY(global->malformed.isEmpty());
    const Result<std::vector<ItemRecord>> items = store->readItems();
    QVERIFY_OK(items);
    QVERIFY(items->empty());
    const Result<QStringList> problems = store->quickCheck();
    QVERIFY_OK(problems);
    // The check gives its findings as a list, so success needs both a result without failure and
    // an empty list.
    QCOMPARE(*problems, QStringList());
    // The rollback journal is gone once the file is written: no side files.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"new.zem"_s});
}

void TestSceneStore::documentedLayoutIsTheOneCreated()
{
    // Other tools write scene files from this page, so it must show the DDL in use.
    QFile doc(QStringLiteral(ZEM_SOURCE_DIR "/docs/scene-format.md"));
    QVERIFY2(doc.open(QIODevice::ReadOnly), qPrintable(doc.fileName()));
    const QByteArray text = doc.readAll();
    // The search is for the exact text, so spaces and line breaks in the page count as well. A
    // change to the DDL has to be copied into the page unaltered.
    QVERIFY(text.contains(sceneSchemaSql(kSceneFormatVersion)));
    // Readers of older files need the limits of format 1 as well.
    QVERIFY(text.contains(sceneColumnSql(fieldDef(ItemField::ItmTop), "ItmTop", 1).trimmed()));
}

void TestSceneStore::createRefusesExistingName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file with content") << u"file"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("an older scene") << u"scene"_s;
    // A link to a missing target does not exist for calls that follow links, yet its name is
    // taken. Creating through it would make a file somewhere else.
    QTest::newRow("link to nothing") << u"link"_s;
    QTest::newRow("folder") << u"folder"_s;
}

void TestSceneStore::createRefusesExistingName()
{
    QFETCH(QString, kind);
    const QString file = path(u"taken.zem"_s);
    if (kind == u"file")
        QVERIFY(writeAll(file, "precious bytes, not a database"));
    else if (kind == u"empty")
        QVERIFY(writeAll(file, {}));
    else if (kind == u"scene")
        QVERIFY(CreateSceneFile(ScenePath(file)));
    else if (kind == u"link")
        QVERIFY(QFile::link(path(u"nowhere.zem"_s), file));
    else
        QVERIFY(QDir().mkdir(file));
    // Empty for the folder and for the link to nothing, which are covered by the other checks
    // here.
    const QByteArray before = readAll(file);

    QVERIFY_FAILS(CreateSceneFile(ScenePath(file)), u"\"%1\" already exists"_s.arg(file));
    QCOMPARE(readAll(file), before);
    if (kind == u"link") {
        QVERIFY(QFileInfo(file).isSymLink());
        // The target must not have been created through the link.
        QVERIFY(!QFile::exists(path(u"nowhere.zem"_s)));
    }
    QVERIFY(!QFile::exists(file + u"-journal"_s));
}

void TestSceneStore::createLeavesNothingAfterFailure()
{
    QVERIFY_FAILS(CreateSceneFile(ScenePath(path(u"missing folder/x.zem"_s))), u"missing folder/x.zem"_s);

    // A disk that fills up after the file was made: the half-built file is removed again.
    const QString file = path(u"full.zem"_s);
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    // By default this signal ends the process when a write goes past the size limit. Ignored, it
    // lets the write fail with an error, as a full disk would.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard limit
    // again. At 2048 bytes the file can be made but not completed.
    small.rlim_cur = 2048;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const Result<void> created = CreateSceneFile(ScenePath(file));
    // Limit and handler are put back before the first check, because a failing QVERIFY leaves the
    // function at once and later tests would run with the small limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!created);
    QVERIFY2(created.text().startsWith(u"Cannot create \"%1\": "_s.arg(file)), qPrintable(created.text()));
    // Hidden entries are listed too, so a journal or a temporary file under another name would
    // also be found.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestSceneStore::refusesBadFiles_data()
{
    QTest::addColumn<QString>("setup");  // how the file is made
    QTest::addColumn<QByteArray>("sql"); // run on a new scene file, or the bytes of the file
    QTest::addColumn<QStringList>("says");

    const QString notScene = u"is not a ZEM Desktop scene file."_s;
    QTest::newRow("missing") << u"none"_s << QByteArray() << QStringList{u"does not exist"_s};
    QTest::newRow("text file") << u"bytes"_s << QByteArray("hello\n") << QStringList{notScene};
    QTest::newRow("empty file") << u"bytes"_s << QByteArray() << QStringList{notScene};
    // The length is given because the bytes contain zeros, at which a plain literal would end: 4
    // bytes, 15 letters and spaces, and a closing zero make 20.
    QTest::newRow("Jet database") << u"bytes"_s << QByteArray("\0\1\0\0Standard Jet DB\0", 20)
                                  << QStringList{
                                         u"cannot be read as a scene file: it is too short to be a Jet database."_s};
    QTest::newRow("other SQLite database")
        << u"scene"_s << QByteArray("PRAGMA application_id = 42;") << QStringList{notScene};
    // The scene tests here use formats 1 and 2, so 3 is the first number that must be taken for a
    // later one, and 0 just below them must be refused as unknown.
    QTest::newRow("newer format") << u"scene"_s << QByteArray("PRAGMA user_version = 3;")
                                  << QStringList{u"newer version of ZEM Desktop (format 3)"_s};
    QTest::newRow("format 0") << u"scene"_s << QByteArray("PRAGMA user_version = 0;")
                              << QStringList{u"not a ZEM Desktop scene file of a known format (format 0)"_s};
    QTest::newRow("no Items table") << u"scene"_s << QByteArray("DROP TABLE Items;")
                                    << QStringList{u"There is no table Items."_s};
    // One column is missing in each table, and both must be in the same message. Stopping at the
    // first problem would make the user find them one at a time.
    QTest::newRow("missing columns, each named")
        << u"scene"_s << QByteArray("ALTER TABLE Items DROP COLUMN ItmFont; ALTER TABLE Global DROP COLUMN BGPath;")
        << QStringList{u"is not a complete scene file:\n"_s, u"\nTable Global has no column BGPath."_s,
                       u"\nTable Items has no column ItmFont."_s};
    // The view has all the columns of the table, so a check of column names alone would accept it.
    QTest::newRow("Items is a view")
        << u"scene"_s << QByteArray("ALTER TABLE Items RENAME TO Stuff; CREATE VIEW Items AS SELECT * FROM Stuff;")
        << QStringList{u"Items is a view, not a table."_s};
    // All the columns are there here as well. Only the missing row ids make the table unusable.
    QTest::newRow("Global without rowid")
        << u"scene"_s
        << QByteArray("DROP TABLE Global; CREATE TABLE Global (SceneInfo, BGEmbedded, BGPic, SceneTop, SceneLeft, "
                      "SceneWidth, SceneHeight, BGColor, BGPath, NewKey PRIMARY KEY) WITHOUT ROWID;")
        << QStringList{u"Global is a table without row ids"_s};
    QTest::newRow("folder") << u"folder"_s << QByteArray() << QStringList{u"is a folder, not a scene file."_s};
    // Opening a FIFO or a device must fail at once instead of blocking or reading without end.
    QTest::newRow("FIFO") << u"fifo"_s << QByteArray() << QStringList{u"is not a regular file"_s};
    QTest::newRow("device") << u"device"_s << QByteArray() << QStringList{u"\"/dev/zero\" is not a regular file"_s};
}

void TestSceneStore::refusesBadFiles()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, sql);
    QFETCH(QStringList, says);
    QString file = path(u"bad.zem"_s);
    if (setup == u"bytes")
        QVERIFY(writeAll(file, sql));
    else if (setup == u"scene")
        QVERIFY(CreateSceneFile(ScenePath(file)) && execOn(file, sql));
    else if (setup == u"folder")
        QVERIFY(QDir().mkdir(file));
    else if (setup == u"fifo")
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    else if (setup == u"device")
        file = u"/dev/zero"_s;
    // The test must not read these two itself: opening the FIFO would wait for a writer, and the
    // device never comes to an end.
    const bool regular = setup != u"device" && setup != u"fifo";
    const QByteArray before = regular ? readAll(file) : QByteArray();

    // Reading and writing go through different entry points, so both must refuse each file and
    // both must leave it unchanged.
    for (const auto mode : {SceneStore::Mode::ReadOnly, SceneStore::Mode::ReadWrite}) {
        // The two calls give different Result types. Only their failures are kept, wrapped in one
        // common type, so the checks below serve both.
        const Result<void> opened = mode == SceneStore::Mode::ReadOnly
                                        ? Result<void>(openSceneForReading(ScenePath(file)).failure())
                                        : Result<void>(SceneStore::open(ScenePath(file), mode).failure());
        const QString& error = opened.text();
        QVERIFY(!error.isEmpty());
        // The name must be in quotes, either at the very start or after a space, as in Cannot open
        // followed by the name.
        QVERIFY2(error.startsWith(u'"' + file + u'"') || error.contains(u" \"%1\""_s.arg(file)), qPrintable(error));
        // The Jet row is the one exception: its text is expected from the reader only. For writing
        // it is enough that there is an error and that it names the file.
        if (setup != u"bytes" || !sql.contains("Jet") || mode == SceneStore::Mode::ReadOnly) {
            for (const QString& part : says)
                QVERIFY2(error.contains(part), qPrintable(error));
        }
    }
    // Byte for byte the same after both attempts, so a refused file is not repaired, converted or
    // given a new header on the way.
    if (regular)
        QCOMPARE(readAll(file), before);
    QVERIFY(!QFile::exists(file + u"-journal"_s));
}

void TestSceneStore::opensFilesOfOtherWriters()
{
    // Typeless columns, other capitalisations, the columns in another order and one more column.
    const QString file = path(u"other.zem"_s);
    QString error;
    // SQLite compares table and column names without regard to case. The store has to do the same,
    // and must find columns by name, since their positions differ from those in its own files.
    QVERIFY2(execOn(file,
                    looseSchema() + "ALTER TABLE items ADD COLUMN notes;"
                                    "INSERT INTO GLOBAL (newkey, sceneinfo) VALUES (4, 'made elsewhere');"
                                    "INSERT INTO items (key, itmstring, notes) VALUES (3, 'three', 'x');",
                    &error),
             qPrintable(error));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QCOMPARE(store->readGlobal()->sceneInfo, std::optional<QString>(u"made elsewhere"_s));
    // Two layers are unwrapped here: the arrow passes the Result, and value() takes the row from
    // the optional that is empty when no such key exists.
    QCOMPARE(store->findItem(3)->value().itmString, std::optional<QString>(u"three"_s));
    ItemRecord item;
    item.key = 5;
    item.itmTooltip = u"five"_s;
    // Writing must work on this layout too, with a column present that the store does not know and
    // leaves alone.
    QVERIFY_OK(store->addItem(item, {ItemField::ItmTooltip}));
    QCOMPARE(store->findItem(5)->value().itmTooltip, std::optional<QString>(u"five"_s));
}

void TestSceneStore::wrongTypesAreMalformedNotZero()
{
    const QString file = path(u"loose.zem"_s);
    QString error;
    // One wrong value for each kind of column: a blob where text belongs, words for a yes/no
    // field, text for a picture, a word, a number past 32767 and a fraction for coordinates, and a
    // word for the counter.
    QVERIFY2(execOn(file,
                    looseSchema() +
                        "INSERT INTO global (sceneinfo, bgembedded, bgpic, scenetop, sceneleft, scenewidth, "
                        "  newkey, bgpath) VALUES (x'00', 'yes', 'not bytes', 'abc', 40000, 12.5, 'one', 77);"
                        "INSERT INTO items (key, itmtop) VALUES (2, 'twelve');"
                        "INSERT INTO items (key, itmpicembedded, itmpicture, itmpath) VALUES (1, 5, x'', 42);"
                        "INSERT INTO items (key, itmtype) VALUES (2, 3);"
                        "INSERT INTO items (key) VALUES (NULL);"
                        "INSERT INTO items (key) VALUES ('k');",
                    &error),
             qPrintable(error));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadOnly);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;

    const Result<GlobalRecord> global = store->readGlobal();
    QVERIFY_OK(global);
    const GlobalFields expected{GlobalField::SceneInfo, GlobalField::BGEmbedded, GlobalField::BGPic,
                                GlobalField::SceneTop,  GlobalField::SceneLeft,  GlobalField::SceneWidth,
                                GlobalField::NewKey};
    // bgpath is not in the set although 77 is no text, because a number has a clear text form. The
    // columns left out of the INSERT are Null, which is not malformed either.
    QCOMPARE(global->malformed.bits(), expected.bits());
    QVERIFY(!global->sceneInfo && !global->bgEmbedded && !global->bgPic && !global->sceneTop && !global->sceneLeft &&
            !global->sceneWidth && !global->newKey);
    QCOMPARE(global->bgPath, std::optional<QString>(u"77"_s)); // a number in a text column reads as its text

    const Result<std::vector<ItemRecord>> read = store->readItems();
    QVERIFY_OK(read);
    const std::vector<ItemRecord>& items = *read;
    // A row with a bad value is still returned. Dropping it would hide an item that the file has.
    QCOMPARE(int(items.size()), 5);
    // NULL sorts first, text after numbers; equal keys in the order they were added.
    QCOMPARE(items[0].malformed, ItemFields{ItemField::Key});
    QCOMPARE(items[1].key, 1);
    // The number 5 in a yes/no field reads as true and is not marked as malformed.
    QCOMPARE(items[1].itmPicEmbedded, std::optional<bool>(true));
    // An empty blob is a picture value of length 0, not Null.
    QCOMPARE(items[1].itmPicture, std::optional<QByteArray>(QByteArray()));
    QCOMPARE(items[1].itmPath, std::optional<QString>(u"42"_s));
    QVERIFY(items[1].malformed.isEmpty());
    // Key 2 occurs twice, which a file without constraints permits. The row with twelve was added
    // first and so comes first.
    QCOMPARE(items[2].key, 2);
    QCOMPARE(items[2].malformed, ItemFields{ItemField::ItmTop});
    QCOMPARE(items[2].itmTop, std::optional<qint32>());
    QCOMPARE(items[3].itmType, std::optional<qint16>(3));
    QCOMPARE(items[4].malformed, ItemFields{ItemField::Key});
    // A key that cannot be read is left at 0, so the malformed mark has to be looked at before the
    // key is used.
    QCOMPARE(items[4].key, 0);

    // A damaged counter never hands out a key.
    storeOpened = Failure{};
    auto writable = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(writable);
    QVERIFY_FAILS((*writable)->takeNewKey(), u"NewKey"_s);
}

// An item with every field set, with values at the edges where a loss would show: coordinates at
// both ends of the 16-bit range, texts of full length, and bytes and characters that careless
// handling would change.
static ItemRecord fullItem(qint32 key)
{
    ItemRecord r;
    r.itmTop = -32768;
    r.itmLeft = 32767;
    r.itmWidth = 0;
    r.itmHeight = 480;
    r.key = key;
    // 255 characters are 510 bytes in UTF-8, so this fits only if the limit is counted in
    // characters.
    r.itmTooltip = QString(255, u'\u00e9');
    r.itmType = qint16(ItemType::Animation);
    r.itmAction = qint16(ItemAction::ShowRunDialog);
    r.itmPicEmbedded = true;
    // The size of 16 covers the two zero bytes in the middle, at which a copy made as a C string
    // would stop.
    r.itmPicture = QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16);
    // The optional is set although the QString in it is null. It must come back as empty text, not
    // as a missing value.
    r.itmPath = QString();
    r.itmString = u"hh:mm AM/PM"_s;
    r.itmHPicEmbedded = false;
    r.itmHPicture = QByteArray(); // emptied, not Null
    r.itmHPath = u"/pictures/hover \u2603.gif"_s;
    r.itmLPicEmbedded = true;
    // At 70000 bytes this is larger than any SQLite page can be, so the value is spread over
    // several pages.
    r.itmLPicture = QByteArray(70000, '\xff');
    r.itmLPath = u"(Embedded Picture)"_s;
    r.itmTextColor = u"-2147483641"_s;
    r.itmHTextColor = u"-2147483634"_s;
    r.itmFont = u"DejaVu Sans|True|False|9.75|False|False"_s;
    r.itmLaunchPath = u"https://example.invalid/?a=1&b='2'"_s;
    r.itmLaunchParams = u"--flag \"quoted\"; rm -rf /"_s;
    r.itmLaunchStyle = qint16(RunStyle::Maximized);
    r.itmPassword = QString(50, u'p');
    return r;
}

// A failing QCOMPARE returns from this helper only. The caller goes on unless it asks
// QTest::currentTestFailed itself.
static void compareItems(const ItemRecord& a, const ItemRecord& b)
{
    QCOMPARE(a.itmTop, b.itmTop);
    QCOMPARE(a.itmLeft, b.itmLeft);
    QCOMPARE(a.itmWidth, b.itmWidth);
    QCOMPARE(a.itmHeight, b.itmHeight);
    QCOMPARE(a.key, b.key);
    QCOMPARE(a.itmTooltip, b.itmTooltip);
    QCOMPARE(a.itmType, b.itmType);
    QCOMPARE(a.itmAction, b.itmAction);
    // The three slots hold the normal picture and the two others with their flags and paths, so
    // one loop covers nine fields.
    for (int slot = 0; slot < 3; ++slot) {
        QCOMPARE(a.pictureSlot(slot).embedded, b.pictureSlot(slot).embedded);
        QCOMPARE(a.pictureSlot(slot).picture, b.pictureSlot(slot).picture);
        QCOMPARE(a.pictureSlot(slot).path, b.pictureSlot(slot).path);
    }
    QCOMPARE(a.itmString, b.itmString);
    QCOMPARE(a.itmTextColor, b.itmTextColor);
    QCOMPARE(a.itmHTextColor, b.itmHTextColor);
    QCOMPARE(a.itmFont, b.itmFont);
    QCOMPARE(a.itmLaunchPath, b.itmLaunchPath);
    QCOMPARE(a.itmLaunchParams, b.itmLaunchParams);
    QCOMPARE(a.itmLaunchStyle, b.itmLaunchStyle);
    QCOMPARE(a.itmPassword, b.itmPassword);
    QCOMPARE(a.malformed, b.malformed);
}

// Relies on the enum values running from 0 to kItemFieldCount - 1 without a gap.
static ItemFields allItemFields()
{
    ItemFields all;
    for (int i = 0; i < kItemFieldCount; ++i)
        all.insert(static_cast<ItemField>(i));
    return all;
}

void TestSceneStore::itemRoundTrip()
{
    const QString file = newScene(u"items.zem"_s);
    auto writerOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(writerOpened);
    auto& writer = *writerOpened;
    // The smallest 32-bit key tests that negative keys are kept. It also sorts before 7, which
    // fixes the order of the rows read below.
    const ItemRecord full = fullItem(std::numeric_limits<qint32>::min());
    QVERIFY_OK(writer->addItem(full, allItemFields()));
    ItemRecord bare;
    bare.key = 7;
    // With no fields listed the row is still added, and its key is written from the record.
    QVERIFY_OK(writer->addItem(bare, {}));

    // A second handle, as the runtime holds one while the editor writes.
    auto readerOpened = openSceneForReading(ScenePath(file));
    QVERIFY_OK(readerOpened);
    auto& reader = *readerOpened;
    Result<std::vector<ItemRecord>> read = reader->readItems();
    QVERIFY_OK(read);
    std::vector<ItemRecord> items = *read;
    QCOMPARE(int(items.size()), 2);
    compareItems(items[0], full);
    // Ends the test here, as a failure inside the helper would not, so the comparisons after it do
    // not add misleading messages.
    if (QTest::currentTestFailed())
        return;
    compareItems(items[1], bare); // only Key set: every other field reads as Null

    // Writing Null over every field, and a few values over Null.
    ItemRecord cleared;
    cleared.key = full.key;
    ItemFields allButKey = allItemFields();
    // The key says which row to change and is not itself a value to write.
    allButKey.remove(ItemField::Key);
    const Result<bool> found = writer->updateItem(full.key, cleared, allButKey);
    QVERIFY_OK(found);
    // The call has two answers: a failure if the update could not be done, and false if there is
    // no row with that key.
    QVERIFY(*found);
    compareItems(writer->findItem(full.key)->value(), cleared);
    ItemRecord some = bare;
    some.itmString = u""_s; // empty text is not Null
    some.itmLaunchStyle = qint16(RunStyle::Hidden);
    // Only the two listed fields are written. The final comparison with the whole record shows
    // that the others are still Null.
    QVERIFY_OK(writer->updateItem(7, some, {ItemField::ItmString, ItemField::ItmLaunchStyle}));
    // The reader opened before the changes sees them, so it holds no old state between calls.
    read = reader->readItems();
    QVERIFY_OK(read);
    compareItems((*read)[1], some);
}

void TestSceneStore::globalRoundTrip()
{
    const QString file = newScene(u"global.zem"_s);
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    GlobalRecord values;
    // More than 300 characters with a line break in it, since the limit of 255 for other text
    // fields does not apply to this one.
    values.sceneInfo = u"Line one\nline two, longer than 255: "_s + QString(300, u'x');
    values.bgEmbedded = true;
    values.bgPic = QByteArray("GIF89a....", 10);
    values.sceneTop = -15;
    values.sceneLeft = 32767;
    values.sceneWidth = 9600;
    values.sceneHeight = 7200;
    values.bgColor = u"-2147483633"_s;
    values.bgPath = QString();
    // The largest 32-bit number is a valid value to store, though no key can be taken from it,
    // because the counter would then have to go to 2147483648.
    values.newKey = 2147483647;
    GlobalFields all;
    for (int i = 0; i < kGlobalFieldCount; ++i)
        all.insert(static_cast<GlobalField>(i));
    QVERIFY_OK(store->updateGlobal(values, all));
    // A copy of the record, as the result it comes from is a temporary.
    const GlobalRecord back = *store->readGlobal();
    QCOMPARE(back.sceneInfo, values.sceneInfo);
    QCOMPARE(back.bgEmbedded, values.bgEmbedded);
    QCOMPARE(back.bgPic, values.bgPic);
    QCOMPARE(back.sceneTop, values.sceneTop);
    QCOMPARE(back.sceneLeft, values.sceneLeft);
    QCOMPARE(back.sceneWidth, values.sceneWidth);
    QCOMPARE(back.sceneHeight, values.sceneHeight);
    QCOMPARE(back.bgColor, values.bgColor);
    QCOMPARE(back.bgPath, values.bgPath);
    QCOMPARE(back.newKey, values.newKey);
    QVERIFY(!store->takeNewKey()); // the counter cannot go past the largest key

    // Only the listed fields are written; Null is accepted for SceneInfo, empty text is not.
    GlobalRecord other;
    other.bgColor = u"255"_s;
    // SceneInfo is listed but not set in the record, so Null is written. The width is not listed
    // and keeps its 9600, although it is unset in this record too.
    QVERIFY_OK(store->updateGlobal(other, {GlobalField::SceneInfo, GlobalField::BGColor}));
    const GlobalRecord after = *store->readGlobal();
    QCOMPARE(after.sceneInfo, std::optional<QString>());
    QCOMPARE(after.bgColor, std::optional<QString>(u"255"_s));
    QCOMPARE(after.sceneWidth, values.sceneWidth);

    // A read-only handle never writes.
    auto reader = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadOnly);
    QVERIFY_OK(reader);
    QVERIFY_FAILS((*reader)->updateGlobal(other, {GlobalField::BGColor}), u"reading only"_s);
}

void TestSceneStore::limitsHoldWithoutConstraints_data()
{
    QTest::addColumn<bool>("strict");
    QTest::newRow("file with constraints") << true;
    QTest::newRow("file without constraints") << false;
}

// Runs the same checks on a file whose tables enforce limits and on one whose tables enforce
// nothing. The messages must be the same, so the store has to check before SQLite gets the values.
void TestSceneStore::limitsHoldWithoutConstraints()
{
    QFETCH(bool, strict);
    const QString file = path(u"limits.zem"_s);
    QString error;
    if (strict)
        QVERIFY(CreateSceneFile(ScenePath(file)));
    else
        QVERIFY(execOn(file, looseSchema() + "INSERT INTO global (newkey) VALUES (1);", &error));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;

    ItemRecord item;
    item.key = 1;
    item.itmPath = QString(256, u'a');
    QVERIFY_FAILS(store->addItem(item, {ItemField::ItmPath}), u"ItmPath is longer than 255 characters"_s);
    // Cleared so that the next refusal can only come from the other field.
    item.itmPath.reset();
    item.itmTextColor = QString(21, u'1');
    QVERIFY_FAILS(store->addItem(item, {ItemField::ItmTextColor}), u"ItmTextColor is longer than 20 characters"_s);
    // Both refused calls must have left no row with key 1, which the addItem further down also
    // needs.
    QVERIFY(!store->findItem(1)->has_value());

    // 255 characters outside the basic plane are 510 UTF-16 units, and still fit.
    QString emoji;
    for (int i = 0; i < 255; ++i)
        emoji += u"\U0001F600"_s;
    item.itmTextColor.reset();
    item.itmPath = emoji;
    QVERIFY_OK(store->addItem(item, {ItemField::ItmPath}));
    QCOMPARE(store->findItem(1)->value().itmPath, std::optional<QString>(emoji));
    // One more character makes 256 and must be refused, so the limit lies exactly between these
    // two texts.
    item.itmPath = emoji + u"!"_s;
    QVERIFY(!store->updateItem(1, item, {ItemField::ItmPath}));
    // The refused update has left the earlier text in place.
    QCOMPARE(store->findItem(1)->value().itmPath, std::optional<QString>(emoji));

    GlobalRecord global;
    global.sceneInfo = u""_s;
    QVERIFY_FAILS(store->updateGlobal(global, {GlobalField::SceneInfo}), u"SceneInfo"_s);
    global.sceneInfo.reset();
    global.bgPath = u""_s;
    // Empty text is refused for SceneInfo but accepted for BGPath, and it comes back as empty text
    // and not as Null.
    QVERIFY_OK(store->updateGlobal(global, {GlobalField::SceneInfo, GlobalField::BGPath}));
    QCOMPARE(store->readGlobal()->bgPath, std::optional<QString>(u""_s));
}

void TestSceneStore::keys()
{
    const QString file = newScene(u"keys.zem"_s);
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    // The counter starts at 1 and moves with each call, so it stands at 4 after the loop, whether
    // or not the keys are then used for items.
    for (qint32 expected = 1; expected <= 3; ++expected) {
        const Result<qint32> key = store->takeNewKey();
        QVERIFY_OK(key);
        QCOMPARE(*key, expected);
        ItemRecord item;
        item.key = *key;
        QVERIFY_OK(store->addItem(item, {}));
    }
    ItemRecord again;
    again.key = 2;
    QVERIFY_FAILS(store->addItem(again, {}), u"Key 2 is already there"_s);

    // Deleting the highest key does not give it out again.
    QCOMPARE(store->deleteItem(3).valueOr(false), true);
    QCOMPARE(store->deleteItem(3).valueOr(true), false);
    // Key 3 is free again, but keys come from the counter and not from the highest key in the
    // table. This call takes 4 and leaves 5.
    QCOMPARE(store->takeNewKey().valueOr(0), 4);
    QCOMPARE(store->readGlobal()->newKey, std::optional<qint32>(5));

    const Result<std::optional<ItemRecord>> gone = store->findItem(3);
    QVERIFY_OK(gone);
    QVERIFY(!gone->has_value());
    // Updating a row that is gone is a plain false, the same answer as for deleting it.
    QCOMPARE(store->updateItem(3, again, {ItemField::ItmType}).valueOr(true), false);

    // The file itself refuses a row without a key, even through an INSERT of another tool.
    QString error;
    QVERIFY(!execOn(file, "INSERT INTO Items (ItmType) VALUES (1);", &error));
    QVERIFY2(error.contains(u"NOT NULL"_s), qPrintable(error));
}

void TestSceneStore::saveLayout_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("wide");       // beyond 16 bits: kept by format 2 only
    QTest::addColumn<double>("outOfRange"); // beyond the format's range
    QTest::newRow("format 1") << 1 << 40000.0 << 40000.0;
    // The first number is the lowest that 32 bits can hold and must be kept. The second is one
    // above the highest, 2147483647, and must be skipped.
    QTest::newRow("format 2") << 2 << -2147483648.0 << 2147483648.0;
}

void TestSceneStore::saveLayout()
{
    QFETCH(int, format);
    QFETCH(double, wide);
    QFETCH(double, outOfRange);
    const QString file = path(u"layout.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file), format));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QCOMPARE(store->formatVersion(), format);
    // All four rows start at 100, so an unchanged value can be told from a written one afterwards.
    for (qint32 key : {1, 2, 3, 4}) {
        ItemRecord item;
        item.key = key;
        item.itmTop = item.itmLeft = item.itmWidth = item.itmHeight = 100;
        item.itmPicture = QByteArray("keep me");
        QVERIFY_OK(store->addItem(item, {ItemField::ItmTop, ItemField::ItmLeft, ItemField::ItmWidth,
                                         ItemField::ItmHeight, ItemField::ItmPicture}));
    }
    // The order is key, left, top, width, height. For key 3, -120.4 becomes -120, 10.5 goes down
    // to 10 and 11.5 goes up to 12.
    const std::vector<SceneStore::ElementRect> elements{
        {3, -120.4, 10.5, 11.5, 480}, // rounded: ties go to even
        {9, 0, 0, 10, 10},            // deleted meanwhile
        {2, outOfRange, 0, 10, 10},   // beyond the field's range
        {4, 0, wide, 10, 10},
        {1, 15, 30, 45, 60},
    };
    // The window follows the same rounding, so a top of 45.5 becomes 46, the even neighbour.
    const Result<SceneStore::LayoutOutcome> saved = store->saveLayout(QRectF(-30, 45.5, 9600, 7200), elements);
    QVERIFY_OK(saved);
    const SceneStore::LayoutOutcome& outcome = *saved;
    QVERIFY(outcome.globalWritten);
    // Skipped keys are in the order of the list passed in, not sorted. Key 4 joins them only in
    // format 1, where a top of 40000 is past 32767.
    const std::vector<qint32> skipped = format == 1 ? std::vector<qint32>{9, 2, 4} : std::vector<qint32>{9, 2};
    QCOMPARE(outcome.skippedKeys, skipped);

    const GlobalRecord global = *store->readGlobal();
    QCOMPARE(global.sceneLeft, std::optional<qint32>(-30));
    QCOMPARE(global.sceneTop, std::optional<qint32>(46));
    QCOMPARE(global.sceneWidth, std::optional<qint32>(9600));
    QCOMPARE(global.sceneHeight, std::optional<qint32>(7200));
    const ItemRecord three = store->findItem(3)->value();
    QCOMPARE(three.itmLeft, std::optional<qint32>(-120));
    QCOMPARE(three.itmTop, std::optional<qint32>(10));
    QCOMPARE(three.itmWidth, std::optional<qint32>(12));
    QCOMPARE(three.itmHeight, std::optional<qint32>(480));
    // A layout save writes positions and sizes only and leaves the picture alone.
    QCOMPARE(three.itmPicture, std::optional<QByteArray>("keep me"));
    // One value out of range skips the whole element, so no item is left with half of a new
    // position.
    QCOMPARE(store->findItem(2)->value().itmLeft, std::optional<qint32>(100));
    QCOMPARE(store->findItem(4)->value().itmTop, std::optional<qint32>(format == 1 ? 100 : qint32(wide)));
    // Key 1 comes after the skipped elements in the list and is still written.
    QCOMPARE(store->findItem(1)->value().itmHeight, std::optional<qint32>(60));
}

void TestSceneStore::saveLayoutRefusesWindowOutOfRange_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("range");
    QTest::newRow("format 1") << 1 << 40000.0 << u"-32768 to 32767"_s;
    // 40000 would be a valid width in format 2, so a width past the 32-bit range is needed here.
    QTest::newRow("format 2") << 2 << 5e9 << u"-2147483648 to 2147483647"_s;
}

void TestSceneStore::saveLayoutRefusesWindowOutOfRange()
{
    QFETCH(int, format);
    QFETCH(double, width);
    QFETCH(QString, range);
    const QString file = path(u"window.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file), format));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    ItemRecord item;
    item.key = 1;
    QVERIFY_OK(store->addItem(item, {}));
    // The element itself is in range. It shows whether anything is written before the window is
    // refused.
    const Result<SceneStore::LayoutOutcome> saved = store->saveLayout(QRectF(0, 0, width, 100), {{1, 5, 5, 5, 5}});
    QVERIFY_FAILS(saved, u"window"_s);
    QVERIFY2(saved.text().contains(range), qPrintable(saved.text()));
    // An unusable window refuses the whole save, unlike an unusable element, which is only
    // skipped. Neither the Global row nor the item has changed.
    QCOMPARE(store->readGlobal()->sceneWidth, std::optional<qint32>());
    QCOMPARE(store->findItem(1)->value().itmTop, std::optional<qint32>());
}

void TestSceneStore::systemInfoNeedsFormat2_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("format 1") << 1;
    QTest::newRow("format 2") << 2;
}

void TestSceneStore::systemInfoNeedsFormat2()
{
    QFETCH(int, format);
    const QString file = path(u"system.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(file), format));
    auto opened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(opened);
    auto& store = *opened;
    ItemRecord label;
    label.key = 1;
    label.itmType = qint16(ItemType::SystemInfo);
    label.itmString = u"{cpu}"_s;
    // Decides the expected outcome of all three write attempts below.
    const bool fits = format >= 2;
    // Adding one, pasting several, and turning a Text item into one: every write path keeps to the format.
    QCOMPARE(store->addItem(label, {ItemField::ItmType, ItemField::ItmString}).ok(), fits);
    label.key = 2;
    QCOMPARE(store->addItems({label}).ok(), fits);
    ItemRecord text = label;
    text.key = 3;
    text.itmType = qint16(ItemType::Text);
    // A Text item fits both formats, so the row to be changed exists in either case.
    QVERIFY_OK(store->addItem(text, {ItemField::ItmType}));
    const Result<bool> changed = store->updateItem(3, label, {ItemField::ItmType});
    QCOMPARE(changed.ok(), fits);
    if (!fits)
        QVERIFY2(changed.text().contains(u"System Info"_s) && changed.text().contains(u"format 1"_s),
                 qPrintable(changed.text()));
    const Result<std::vector<ItemRecord>> items = store->readItems();
    QVERIFY_OK(items);
    // In format 1 only the Text row with key 3 was accepted. In format 2 all three rows are there.
    QCOMPARE(items->size(), std::size_t(fits ? 3 : 1));
    // Rows come sorted by key, so the last one is key 3. In format 1 it must still be a Text item
    // after the refused change.
    QCOMPARE(items->back().itmType, std::optional<qint16>(qint16(fits ? ItemType::SystemInfo : ItemType::Text)));
}

void TestSceneStore::saveLayoutWithEmptyGlobal()
{
    const QString file = newScene(u"empty-global.zem"_s);
    QString error;
    // Leaves a complete file whose Global table has no row, so it opens normally and only the
    // reading of Global fails.
    QVERIFY(execOn(file, "DELETE FROM Global; INSERT INTO Items (Key) VALUES (1);", &error));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    QVERIFY_FAILS(store->readGlobal(), u"Global table is empty"_s);
    const Result<SceneStore::LayoutOutcome> saved = store->saveLayout(QRectF(0, 0, 100, 100), {{1, 5, 5, 5, 5}});
    QVERIFY_OK(saved);
    // Nothing to write is not an error here, but the outcome says so. The elements are left
    // unwritten as well, and no Global row is added in place of the missing one.
    QVERIFY(!saved->globalWritten);
    QCOMPARE(store->findItem(1)->value().itmTop, std::optional<qint32>());
    QCOMPARE(store->globalRowCount().valueOr(-1), 0);
}

void TestSceneStore::hotJournalIsReportedPlainly()
{
    // A copy taken while the editor is in the middle of a large save: the file and its journal.
    const QString file = newScene(u"saving.zem"_s);
    const QString copy = path(u"left-mid-save.zem"_s);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // The one-page cache makes SQLite write changed pages to the file before any commit. With
    // 400000 bytes of pictures both the file and its journal are on disk in the middle of the
    // change.
    QCOMPARE(sqlite3_exec(db,
                          "PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                          "FROM n WHERE i < 200) INSERT INTO Items (Key, ItmPicture) SELECT i, zeroblob(2000) FROM n;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(QFile::exists(file + u"-journal"_s));
    // Both copies are made before the rollback, which would restore the file and remove the reason
    // for its journal.
    QVERIFY(QFile::copy(file, copy));
    QVERIFY(QFile::copy(file + u"-journal"_s, copy + u"-journal"_s));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    const Result<std::unique_ptr<SceneReader>> refused = openSceneForReading(ScenePath(copy));
    // A reader cannot roll the change back, as that means writing to the file, so it must refuse
    // instead of showing half of a save.
    QVERIFY_FAILS(refused, u"left half-saved"_s);
    QVERIFY2(refused.text().contains(u"Open it once in the scene editor"_s), qPrintable(refused.text()));
    // Opening it for writing rolls the unfinished save back; then it reads as before the save.
    QVERIFY_OK(SceneStore::open(ScenePath(copy), SceneStore::Mode::ReadWrite));
    QVERIFY(!QFile::exists(copy + u"-journal"_s));
    auto reader = openSceneForReading(ScenePath(copy));
    QVERIFY_OK(reader);
    const Result<std::vector<ItemRecord>> items = (*reader)->readItems();
    QVERIFY_OK(items);
    // The save had added 200 items to an empty scene, so none may be left after it is undone.
    QVERIFY(items->empty());
}

void TestSceneStore::readOnlyFileIsRefusedForWriting()
{
    const QString file = newScene(u"locked.zem"_s);
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Root may write anywhere, so the check runs in a child that has given up root.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (geteuid() == 0) {
            ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
            // The group has to be changed first, since after setuid the process no longer has the
            // right to do it.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
        }
        const bool opened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite).ok();
        const bool readable = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadOnly).ok();
        // _exit ends the child without running destructors, so it does not delete the temporary
        // folder that the parent still uses. The code is 0 when writing was refused and reading
        // worked, 1 otherwise, and 3 if root could not be given up.
        _exit(!opened && readable ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this comes before the code is looked at.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        QSKIP("no unprivileged user to check a read-only file with");
    QCOMPARE(WEXITSTATUS(status), 0);
    // And the message, from this process (an unprivileged run shows it too).
    if (geteuid() != 0)
        QVERIFY_FAILS(SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite), u"read-only"_s);
}

void TestSceneStore::storedTriggersNeverRun()
{
    const QString file = newScene(u"trigger.zem"_s);
    QString error;
    // The first trigger would change SceneInfo when an item is added, and the second would stop
    // each update of an item. Either one running would show in the checks below.
    QVERIFY2(execOn(file,
                    "CREATE TRIGGER t AFTER INSERT ON Items BEGIN UPDATE Global SET SceneInfo = 'ran'; END;"
                    "CREATE TRIGGER u BEFORE UPDATE ON Items BEGIN SELECT RAISE(ABORT, 'blocked'); END;",
                    &error),
             qPrintable(error));
    auto storeOpened = SceneStore::open(ScenePath(file), SceneStore::Mode::ReadWrite);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    ItemRecord item;
    item.key = 1;
    QVERIFY_OK(store->addItem(item, {}));
    item.itmType = 1;
    // Succeeds only if the second trigger is not run.
    QVERIFY_OK(store->updateItem(1, item, {ItemField::ItmType}));
    QCOMPARE(store->readGlobal()->sceneInfo, std::optional<QString>(u"ZEM Desktop Template"_s));
}

void TestSceneStore::nameLikeUriOpensThatFile()
{
    // "file:..." would be read as a URI (and "?mode=memory" obeyed) if it reached SQLite as given.
    const QString name = u"file:scene.zem?mode=memory"_s;
    // Created through the absolute path, where the name does not stand at the start, so the file
    // on disk really has this name.
    QVERIFY(CreateSceneFile(ScenePath(path(name))));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Opened by the bare name, so that the text given begins with file: as a URI does.
    auto store = SceneStore::open(ScenePath(name), SceneStore::Mode::ReadWrite);
    // Set back before any check, since a failing one returns at once and would leave later tests
    // in the wrong folder.
    QDir::setCurrent(old);
    QVERIFY_OK(store);
    QCOMPARE((*store)->path().text(), path(name));
    ItemRecord item;
    item.key = 12;
    QVERIFY_OK((*store)->addItem(item, {}));
    // Closes the file, so the next store has to get the item from disk. An item in a database in
    // memory would be lost here.
    store = Failure{};
    auto reader = SceneStore::open(ScenePath(path(name)), SceneStore::Mode::ReadOnly);
    QVERIFY_OK(reader);
    QVERIFY((*reader)->findItem(12)->has_value());
    // No second file such as scene.zem has appeared, so the text after the colon was not used as a
    // name of its own.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSceneStore)
#include "tst_scenestore.moc"
