/*
 * Reads Jet 3 and Jet 4 files, both real Access samples and generated ones, and checks that good
 * data comes back exactly and damaged data ends in an error or a marked value. Two layers are
 * tested: the jet functions, which turn bytes into tables of values, and JetScene, which turns the
 * Global and Items tables into scene records. Parsing runs either in this process with
 * readTables() or in a child with readTablesIsolated(), the way JetScene::open() goes. The damage
 * tests use both, so a crash in the child must become an error while the same bytes are also
 * parsed here. Generated files are damaged at computed page offsets, so those tests depend on the
 * page layout the fixture writer produces.
 */
#include "scene/jet/JetIsolation.h"
#include "scene/jet/JetScene.h"
#include "scene/jet/JetTables.h"
#include "tests/scene/jet/JetFixtureWriter.h"
#include "tests/scene/jet/SceneFixture.h"
#include "tests/support/CheckResult.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;
using jetfix::Cell;
using jetfix::describe;
using jetfix::longText;
using jetfix::Placement;
using jetfix::sceneFixture;

namespace {

// ZEM_TEST_DATA_DIR has to be defined by the build as a string literal, because it is joined with
// "/jet" at compile time.
const QString kSamples = QStringLiteral(ZEM_TEST_DATA_DIR "/jet");

// A file that cannot be opened gives an empty array, so a missing sample shows up as a failed read
// in the test that uses it.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A short write counts as a failure and gives an empty path, so a test does not go on with a file
// cut by accident.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// Makes a value readable in a failed comparison. Text is quoted, so empty text ('') differs from
// NULL and the text '1' from the number 1. Bytes show only their length, so tests that care about
// their content compare it separately.
QString describe(const jet::Value& v)
{
    switch (v.kind) {
    case jet::Value::Kind::Null:
        return u"NULL"_s;
    case jet::Value::Kind::Integer:
        return QString::number(v.integer);
    case jet::Value::Kind::Text:
        return u"'"_s + v.text + u"'"_s;
    case jet::Value::Kind::Bytes:
        return u"bytes(%1)"_s.arg(v.bytes.size());
    case jet::Value::Kind::Bad:
        return u"bad: "_s + v.text;
    }
    return {};
}

// Page numbers of one kind in a fixture file: 0x02 definitions, 0x01 data, or long-value pages.
enum class PageKind { Definition, Data, LongValue };
// Walks the file page by page from page 1, as page 0 is the header. Data and long-value pages both
// start with 0x01 and are told apart by "LVAL" at byte 4. Page 1 is left out of the data pages
// because it holds the usage maps. The numbers come in ascending order, which guardsInProcess()
// relies on when it takes the first and last page of a chain.
QList<int> pagesOf(const QByteArray& file, int version, PageKind kind)
{
    const int size = jetfix::pageSize(version);
    QList<int> pages;
    for (int p = 1; p * size < file.size(); ++p) {
        const QByteArray page = file.mid(qsizetype(p) * size, size);
        const bool longValue = page.mid(4, 4) == "LVAL";
        if ((kind == PageKind::Definition && page[0] == 0x02) ||
            (kind == PageKind::Data && page[0] == 0x01 && !longValue && p != 1) ||
            (kind == PageKind::LongValue && page[0] == 0x01 && longValue))
            pages.append(p);
    }
    return pages;
}

// Ends the child by a signal, as a failed assertion inside a library would.
void abortInChild()
{
    std::abort();
}

// pause() returns once a handled signal arrives, so the loop keeps the child waiting, without
// using processor time, until it is killed.
void hangInChild()
{
    for (;;)
        ::pause();
}

// _exit() skips exit handlers and the flushing of buffers, so the child ends with status 1 without
// running anything inherited from the test program.
void exitInChild()
{
    _exit(1);
}

} // namespace

class TestJetScene : public QObject {
    Q_OBJECT

private slots:
    void sampleProjects_data();
    void sampleProjects();
    void sampleProjectsSameInBothFormats();
    void sampleTypes();
    void sampleOverflowRows();

    void roundTrip_data();
    void roundTrip();
    void refusesWhatIsNoScene_data();
    void refusesWhatIsNoScene();
    void wrongValuesAreMalformed();

    void damagedFiles_data();
    void damagedFiles();
    void randomDamage_data();
    void randomDamage();
    void guardsInProcess();
    void childFailures_data();
    void childFailures();
    void notRegularFiles();
};

void TestJetScene::sampleProjects_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("version");
    QTest::newRow("Jet 3") << u"test2V1997.mdb"_s << 3;
    QTest::newRow("Jet 4") << u"test2V2000.mdb"_s << 4;
}

// Real Access output: long Memo text on a page of its own, Booleans, non-ASCII text, NULLs, and an
// OLE value spread over many pages.
void TestJetScene::sampleProjects()
{
    QFETCH(QString, file);
    QFETCH(int, version);
    jet::Database db;
    QString error;
    // The table is asked for in lower case and found below in upper case: names are matched
    // without regard to case.
    QVERIFY2(jet::readTablesIsolated(readFile(kSamples + u'/' + file), {u"msp_projects"_s}, &db, &error),
             qPrintable(error));
    QCOMPARE(db.version, version);
    const jet::Table* t = db.table(u"MSP_PROJECTS");
    QVERIFY(t);
    QCOMPARE(t->rows.size(), size_t(1));
    const auto& row = t->rows.front();
    // Looks a column up by name in the only row. The name has to exist in the table, because the
    // index is used as it comes.
    const auto value = [&](const char* name) {
        return describe(row[size_t(t->columnIndex(QString::fromLatin1(name)))]);
    };
    QCOMPARE(value("PROJ_ID"), u"1"_s);
    QCOMPARE(value("PROJ_NAME"), u"'Project1'"_s);
    QCOMPARE(value("PROJ_PROP_COMPANY"), u"'T'"_s);
    QCOMPARE(value("PROJ_PROP_CATEGORY"), u"NULL"_s);
    QCOMPARE(value("PROJ_PROJECT"), u"NULL"_s);
    QCOMPARE(value("PROJ_OPT_CURRENCY_SYMBOL"), u"'£'"_s);
    QCOMPARE(value("PROJ_DATA_SOURCE"), u"'Z:\\temp\\Project1.mpd'"_s);
    // Access stores a true Boolean as -1 and a false one as 0, and the reader passes both on as
    // integers.
    QCOMPARE(value("PROJ_OPT_CALC_ACT_COSTS"), u"-1"_s);
    QCOMPARE(value("PROJ_OPT_MULT_CRITICAL_PATHS"), u"0"_s);
    QCOMPARE(value("PROJ_OPT_CURRENCY_DIGITS"), u"2"_s);
    QCOMPARE(value("PROJ_OPT_MINUTES_PER_WEEK"), u"2400"_s);

    const jet::Value& author = row[size_t(t->columnIndex(u"PROJ_PROP_AUTHOR"))];
    QCOMPARE(author.kind, jet::Value::Kind::Text);
    // The exact length together with both ends shows that the Memo was neither cut nor padded.
    QCOMPARE(author.text.size(), 348);
    QVERIFY(author.text.startsWith(u"Jon Iles this is a a vawesrasoih aksdkl fas"));
    QVERIFY(author.text.endsWith(u"lkasj dlkfslkd jflksjadf as"));

    const jet::Value& ole = row[size_t(t->columnIndex(u"RESERVED_BINARY_DATA"))];
    QCOMPARE(ole.kind, jet::Value::Kind::Bytes);
    // At this size the value cannot fit one page: 22970 bytes need at least 12 pages of 2048 or 6
    // of 4096. The hash then shows that the pieces were joined in the right order, which the
    // length alone would not.
    QCOMPARE(ole.bytes.size(), 22970);
    QCOMPARE(QCryptographicHash::hash(ole.bytes, QCryptographicHash::Sha256).toHex(),
             QByteArray("4444aa8e05096187493aef56724710e8841de604196e58089d48ab801338ceb0"));
}

// The two samples hold the same project, so the Jet 3 and the Jet 4 path through the reader check
// each other, column by column.
void TestJetScene::sampleProjectsSameInBothFormats()
{
    jet::Database jet3, jet4;
    QString error;
    QVERIFY2(jet::readTables(readFile(kSamples + u"/test2V1997.mdb"_s), {u"MSP_PROJECTS"_s}, &jet3, &error),
             qPrintable(error));
    QVERIFY2(jet::readTables(readFile(kSamples + u"/test2V2000.mdb"_s), {u"MSP_PROJECTS"_s}, &jet4, &error),
             qPrintable(error));
    QCOMPARE(jet3.tables.size(), size_t(1));
    QCOMPARE(jet4.tables.size(), size_t(1));
    const jet::Table& a = jet3.tables.front();
    const jet::Table& b = jet4.tables.front();
    QCOMPARE(a.columns.size(), b.columns.size());
    for (size_t i = 0; i < a.columns.size(); ++i) {
        QCOMPARE(a.columns[i].name, b.columns[i].name);
        // Dates and floating-point numbers are rendered by the library and not compared here.
        if (a.columns[i].type == int(jet::ColumnType::DateTime) || a.columns[i].type == int(jet::ColumnType::Double))
            continue;
        // The readable forms are compared first for a useful message, then the values themselves,
        // since describe() shows only the length of bytes.
        QCOMPARE(describe(a.rows[0][i]), describe(b.rows[0][i]));
        QCOMPARE(a.rows[0][i], b.rows[0][i]);
    }
}

void TestJetScene::sampleTypes()
{
    jet::Database db;
    QString error;
    // Three tables are asked for and two come back: a name the file does not have is no error here
    // and just adds no table. JetScene is the one that insists on its tables.
    QVERIFY2(
        jet::readTables(readFile(kSamples + u"/testV1997.mdb"_s), {u"Table1"_s, u"Table3"_s, u"NoSuch"_s}, &db, &error),
        qPrintable(error));
    QCOMPARE(db.tables.size(), size_t(2));
    // The table is found although the case differs from the name it was asked for.
    const jet::Table& t = *db.table(u"table1");
    QCOMPARE(t.rows.size(), size_t(2));
    QStringList rows;
    for (const auto& row : t.rows) {
        QStringList values;
        for (const char* name : {"A", "B", "C", "D", "E", "I"})
            values << describe(row[size_t(t.columnIndex(QString::fromLatin1(name)))]);
        rows << values.join(u',');
    }
    QCOMPARE(rows, QStringList({u"'a','b',0,0,0,0"_s, u"'abcdefg','hijklmnop',2,222,333333333,-1"_s}));
}

// Rows that no longer fit their page live on others; every row is read once, whatever the order.
void TestJetScene::sampleOverflowRows()
{
    jet::Database db;
    QString error;
    QVERIFY2(jet::readTables(readFile(kSamples + u"/overflowTestV2000.mdb"_s), {u"Table1"_s}, &db, &error),
             qPrintable(error));
    const jet::Table& t = db.tables.at(0);
    QStringList rows;
    for (const auto& row : t.rows) {
        QStringList values;
        for (const jet::Value& v : row) {
            // NULL cells are skipped, so each string lists just the filled columns of its row.
            if (!v.isNull())
                values << v.text;
        }
        rows << values.join(u',');
    }
    // Sorting takes the reading order out of the comparison but keeps duplicates: a row read twice
    // would make an eighth entry.
    rows.sort();
    QCOMPARE(rows, QStringList({u"row1col1"_s, u"row2col1,row2col3"_s, u"row3col3,row3col9"_s, u"row4col1,row4col2"_s,
                                u"row5col2"_s, u"row6col2,row6col3"_s, u"row7col1,row7col7"_s}));
}

// Jet 3 has no row with compressed text, as that form belongs to Jet 4.
void TestJetScene::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("compressText");
    QTest::newRow("Jet 3") << 3 << false;
    QTest::newRow("Jet 4") << 4 << false;
    QTest::newRow("Jet 4, compressed text") << 4 << true;
}

// Writes the fixture scene, opens it as a user's file would be opened, and compares each record
// with the one the fixture expects. The fixture stores its items out of Key order and lists the
// expected ones in ascending order, so comparing by position also checks the sorting.
void TestJetScene::roundTrip()
{
    QFETCH(int, version);
    QFETCH(bool, compressText);
    const jetfix::SceneFixture fixture = sceneFixture(version);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"scene.zem"_s, jetfix::writeJet(fixture.tables, {version, compressText}));

    QString error;
    const Result<std::unique_ptr<JetScene>> sceneOpened = JetScene::open(ScenePath(path));
    QVERIFY_OK(sceneOpened);
    // A borrowed pointer: sceneOpened owns the scene and has to outlive it.
    JetScene* scene = sceneOpened->get();
    QCOMPARE(scene->path().text(), path);
    QCOMPARE(scene->jetVersion(), version);
    const Result<GlobalRecord> global = scene->readGlobal();
    QVERIFY(global);
    QCOMPARE(describe(*global), describe(fixture.global));
    const Result<std::vector<ItemRecord>> itemsRead = scene->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), fixture.items.size());
    for (size_t i = 0; i < items.size(); ++i)
        QCOMPARE(describe(items[i]), describe(fixture.items[i]));

    // The open goes through the separate reader process; reading in this one gives the same.
    jet::Database db;
    QVERIFY(jet::readTables(readFile(path), {u"Global"_s, u"Items"_s}, &db, &error));
    const Result<std::unique_ptr<JetScene>> direct = JetScene::fromDatabase(ScenePath(path), db);
    QVERIFY_OK(direct);
    QCOMPARE(describe(*(*direct)->readGlobal()), describe(*global));
}

void TestJetScene::refusesWhatIsNoScene_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    jetfix::Table global = jetfix::sceneGlobalTable();
    jetfix::Table items = jetfix::sceneItemsTable();
    QTest::newRow("no Items table") << jetfix::writeJet({global}) << u"table Items is missing"_s;
    // Both missing tables are named in one message, separated by a line break, so the reader must
    // not stop at the first.
    QTest::newRow("no tables") << jetfix::writeJet({}) << u"table Global is missing\ntable Items is missing"_s;
    jetfix::Table lacking = items;
    // Position 20 is ItemColumn::Font. The table has no rows, so dropping the column leaves no row
    // with a cell too many.
    lacking.columns.erase(lacking.columns.begin() + 20);
    // Only the version is given; compressText keeps its default, which has no effect on Jet 3.
    QTest::newRow("no ItmFont column") << jetfix::writeJet({global, lacking}, {3})
                                       << u"column Items.ItmFont is missing"_s;
    QTest::newRow("empty file") << QByteArray() << u"the file is empty"_s;
    QTest::newRow("SQLite file") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0')
                                 << u"it is not a Jet database"_s;
    QByteArray ace = jetfix::writeJet({global, items});
    // Fifteen bytes replace fifteen, so everything behind them stays at its offset and only the
    // format name in the header differs.
    ace.replace(4, 15, "Standard ACE DB");
    QTest::newRow("Access 2007") << ace << u"it is not a Jet database"_s;
    QByteArray later = jetfix::writeJet({global, items});
    // This header byte is 0 for Jet 3 and 1 for Jet 4, so 2 is the first value that is neither.
    later[0x14] = 2;
    QTest::newRow("newer format") << later << u"in a Jet format other than Jet 3"_s;
}

void TestJetScene::refusesWhatIsNoScene()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"x.zem"_s, file);
    const Result<std::unique_ptr<JetScene>> scene = JetScene::open(ScenePath(path));
    // The error has to name the file in quotes as well as give the reason, so a caller can show it
    // as it is.
    QVERIFY_FAILS(scene, u'"' + path + u'"');
    QVERIFY2(scene.text().contains(expected), qPrintable(scene.text()));
}

// Values a scene field cannot hold are reported, never read as 0 or cut.
void TestJetScene::wrongValuesAreMalformed()
{
    // Changes column types so that the file can hold values the scene fields do not accept; the
    // file itself stays a well-formed Jet database.
    jetfix::Table global = jetfix::sceneGlobalTable();
    global.columns[3].type = jetfix::Type::Long; // SceneTop
    // The digits "12" in a Text column still count as malformed for NewKey: text is not turned
    // into a number.
    global.columns[9].type = jetfix::Type::Text; // NewKey
    global.columns[9].size = 10;
    // The first cell is SceneInfo. Its empty text is expected to be reported as malformed and to
    // give no value.
    global.rows.push_back({Cell::string(QString()), Cell::flag(false), Cell::null(), Cell::number(40000),
                           Cell::number(5), Cell::null(), Cell::null(), Cell::string(u"1"_s), Cell::null(),
                           Cell::string(u"12"_s)});
    jetfix::Table items = jetfix::sceneItemsTable();
    items.columns[0].type = jetfix::Type::Text; // ItmTop
    items.columns[0].size = 10;
    items.columns[11].type = jetfix::Type::Memo; // ItmString
    std::vector<Cell> row(items.columns.size());
    row[0] = Cell::string(u"100"_s);
    // 300 characters are more than the 255 a Jet Text column can hold, which is why the column
    // became a Memo above.
    row[11] = Cell::string(QString(300, u'x'));
    items.rows.push_back(row); // and no Key
    // The same row is changed and stored again: the first copy is already in the table. ItmTop
    // still holds text, so the second item stays malformed in that one field.
    row[4] = Cell::number(4);
    row[11] = Cell::string(u"fine"_s);
    items.rows.push_back(row);

    QTemporaryDir dir;
    const QString path = writeFile(dir, u"x.zem"_s, jetfix::writeJet({global, items}));
    const Result<std::unique_ptr<JetScene>> sceneOpened = JetScene::open(ScenePath(path));
    // Wrong values do not stop a scene from opening; they are marked on the records instead.
    QVERIFY_OK(sceneOpened);
    JetScene* scene = sceneOpened->get();
    const GlobalRecord g = *scene->readGlobal();
    QCOMPARE(g.malformed, GlobalFields({GlobalField::SceneInfo, GlobalField::NewKey}));
    QVERIFY(!g.sceneInfo && !g.newKey);
    // A position in a Long column fits the 32-bit field of format 2.
    QCOMPARE(g.sceneTop, std::optional<qint32>(40000));
    QCOMPARE(g.sceneLeft, std::optional<qint32>(5));
    const Result<std::vector<ItemRecord>> listRead = scene->readItems();
    QVERIFY_OK(listRead);
    const std::vector<ItemRecord>& list = *listRead;
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].malformed, ItemFields({ItemField::ItmTop, ItemField::Key, ItemField::ItmString}));
    // A missing Key leaves 0 in the record, so the malformed flag is what tells it from a real 0.
    QCOMPARE(list[0].key, 0);
    QCOMPARE(list[1].malformed, ItemFields({ItemField::ItmTop}));
    QCOMPARE(list[1].itmString, std::optional<QString>(u"fine"_s));
}

// Rows with mustFail set have lost something no scene can be read without. For the others either
// outcome is accepted, as the damage may hit bytes that do not matter or only one value.
void TestJetScene::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("mustFail");

    for (int version : {3, 4}) {
        const QByteArray good = jetfix::writeJet(sceneFixture(version).tables, {version, true});
        const int page = jetfix::pageSize(version);
        const auto name = [version](const char* what) {
            return QByteArray("Jet ") + QByteArray::number(version) + ": " + what;
        };
        QTest::newRow(name("first byte")) << good.left(1) << true;
        QTest::newRow(name("half the header")) << good.left(page / 2) << true;
        QTest::newRow(name("two pages")) << good.left(2 * page) << true;
        // The length is no longer a multiple of the page size, which is enough to refuse the file.
        QTest::newRow(name("cut inside a page")) << good.left(good.size() - page / 3) << true;
        QTest::newRow(name("last page missing")) << good.left(good.size() - page) << false;
        // The integer divisions round down to whole pages: a file of 21 pages keeps 10, so the cut
        // falls on a page border, unlike the one above.
        QTest::newRow(name("half the pages")) << good.left((good.size() / page / 2) * page) << false;
        QByteArray other = good;
        other[0x14] = char(version == 3 ? 1 : 0); // the other version's page size
        QTest::newRow(name("wrong page size")) << other << true;
        QByteArray zeroed = good;
        // Page 2 holds the table of contents; without it no table can be found by name.
        zeroed.replace(2 * page, page, QByteArray(page, '\0'));
        QTest::newRow(name("table of contents zeroed")) << zeroed << true;

        const struct {
            const char* what;
            PageKind kind;
        } kinds[] = {
            {"definition", PageKind::Definition}, {"data", PageKind::Data}, {"long value", PageKind::LongValue}};
        for (const auto& k : kinds) {
            for (int p : pagesOf(good, version, k.kind)) {
                // Fifteen offsets per page, twelve within the first 201 bytes and three close to
                // the end, each giving a test row of its own.
                for (int at : {0, 2, 4, 8, 12, 16, 24, 45, 55, 63, 80, 200, page - 40, page - 8, page - 2}) {
                    // Starts from the good file again, so each row has exactly one damaged byte.
                    QByteArray flipped = good;
                    // Inverting all eight bits always changes the byte, for example 0x01 to 0xFE.
                    flipped[qsizetype(p) * page + at] = char(~flipped[qsizetype(p) * page + at]);
                    QTest::newRow(name(k.what) + " page " + QByteArray::number(p) + " byte " + QByteArray::number(at))
                        << flipped << false;
                }
            }
        }
    }
}

// A damaged file opens with what can be read, or gives an error naming it; never a crash or hang.
void TestJetScene::damagedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, mustFail);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"damaged.zem"_s, file);
    QString error;
    const Result<std::unique_ptr<JetScene>> scene = JetScene::open(ScenePath(path));
    if (mustFail)
        QVERIFY(!scene);
    // A scene that opens in spite of the damage passes; one that does not must give an error
    // starting with the quoted path.
    if (!scene)
        QVERIFY2(scene.text().startsWith(u'"' + path + u'"'), qPrintable(scene.text()));
    // The same bytes parsed in this process, where the sanitizers watch.
    jet::Database db;
    // The result is ignored on purpose: what counts is that the call returns.
    jet::readTables(file, {u"Global"_s, u"Items"_s}, &db, &error);
}

// Forty seeds for each of two versions make 80 runs.
void TestJetScene::randomDamage_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<quint32>("seed");
    for (int version : {3, 4}) {
        for (quint32 seed = 1; seed <= 40; ++seed)
            QTest::addRow("Jet %d, seed %u", version, seed) << version << seed;
    }
}

void TestJetScene::randomDamage()
{
    QFETCH(int, version);
    QFETCH(quint32, seed);
    // A fixed seed makes a failing run repeatable by its row name. The order of the draws below is
    // part of that: moving one changes the damage every seed stands for.
    QRandomGenerator random(seed);
    // Even seeds use compressed text and odd ones do not, which makes a difference in Jet 4 only.
    QByteArray file = jetfix::writeJet(sceneFixture(version).tables, {version, seed % 2 == 0});
    // bounded(24) gives 0 to 23, so 1 to 24 bytes are written.
    const int flips = 1 + int(random.bounded(24));
    for (int i = 0; i < flips; ++i) {
        // Mostly in the structure at the start of each page, where a flip does the most harm.
        const int page = int(random.bounded(quint32(file.size() / jetfix::pageSize(version))));
        // One draw in four picks a place anywhere in the page; the others stay within its first 96
        // bytes.
        const int offset =
            random.bounded(4) == 0 ? int(random.bounded(quint32(jetfix::pageSize(version)))) : int(random.bounded(96));
        // The new value may equal the old one and a place may be drawn twice, so fewer bytes than
        // flips can differ in the end.
        file[qsizetype(page) * jetfix::pageSize(version) + offset] = char(random.bounded(256));
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"random.zem"_s, file);
    QString error;
    const Result<std::unique_ptr<JetScene>> scene = JetScene::open(ScenePath(path));
    if (!scene)
        QVERIFY2(scene.text().startsWith(u'"' + path + u'"'), qPrintable(scene.text()));
    jet::Database db;
    jet::readTables(file, {u"Global"_s, u"Items"_s}, &db, &error);
}

// Damage the library would not survive on its own is stopped before it gets there.
void TestJetScene::guardsInProcess()
{
    for (int version : {3, 4}) {
        const int page = jetfix::pageSize(version);
        jetfix::Table global = jetfix::sceneGlobalTable();
        // A memo long enough for a chain in both formats. Jet 3 stores 20000 bytes, Jet 4 without
        // compression 40000, so either needs at least 10 pages. The text is limited to Latin
        // characters because Jet 3 stores it in a code page.
        global.rows.push_back({Cell::string(longText(20000, true), Placement::ManyPages), Cell::flag(false),
                               Cell::null(), Cell::null(), Cell::null(), Cell::null(), Cell::null(), Cell::null(),
                               Cell::null(), Cell::number(1)});
        const QByteArray good = jetfix::writeJet({global, jetfix::sceneItemsTable()}, {version, false});
        const QList<int> chain = pagesOf(good, version, PageKind::LongValue);
        QVERIFY(chain.size() >= 3);
        // Where a page keeps its two-byte row count; the table of row offsets follows directly
        // behind it.
        const int rowCountOffset = version == 3 ? 8 : 12;
        // Position in the file of the first row on page p, read from the low and high byte of its
        // offset. For page 5 of a Jet 4 file the entry is at 5 * 4096 + 14 = 20494; an offset of
        // 3840 there gives 20480 + 3840 = 24320.
        const auto rowStart = [&](const QByteArray& f, int p) {
            const qsizetype at = qsizetype(p) * page + rowCountOffset + 2;
            return qsizetype(p) * page + (quint8(f[at]) | quint8(f[at + 1]) << 8);
        };

        // The last piece of the memo points back to the first: a loop.
        QByteArray loop = good;
        // A piece starts with a pointer to the next: the row in byte 0, then the page in three
        // bytes, lowest first. Writing only the lowest byte works because the last piece's pointer
        // is otherwise zero and the first page's number is below 256.
        loop[rowStart(loop, chain.last()) + 1] = char(chain.first());
        jet::Database db;
        QString error;
        QVERIFY2(jet::readTables(loop, {u"Global"_s, u"Items"_s}, &db, &error), qPrintable(error));
        // The loop spoils just this value: the read as a whole succeeds, and the scene below opens
        // with SceneInfo marked as malformed.
        QCOMPARE(db.table(u"Global")->rows.at(0).at(0).kind, jet::Value::Kind::Bad);
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"loop.zem"_s, loop);
        const Result<std::unique_ptr<JetScene>> sceneOpened = JetScene::open(ScenePath(path));
        QVERIFY_OK(sceneOpened);
        JetScene* scene = sceneOpened->get();
        QCOMPARE(scene->readGlobal()->malformed, GlobalFields({GlobalField::SceneInfo}));

        // A chain that leaves the file.
        QByteArray outside = good;
        // Byte 3 is the highest byte of the page number, so the pointer now leads to page 0x7F0000
        // (8323072) or beyond, far past the end.
        outside[rowStart(outside, chain.first()) + 3] = char(0x7f);
        QVERIFY(jet::readTables(outside, {u"Global"_s}, &db, &error));
        QCOMPARE(db.tables.at(0).rows.at(0).at(0).kind, jet::Value::Kind::Bad);

        // A usage map of an unknown kind, and a definition claiming more columns than a row has room for.
        const QList<int> definitions = pagesOf(good, version, PageKind::Definition);
        QByteArray badMap = good;
        // The first byte of a map gives its kind. Without the catalogue's map no table can be
        // looked up, so here the whole read has to fail.
        badMap[rowStart(good, 1)] = 7; // the first map on page 1 is the catalogue's
        QVERIFY(!jet::readTables(badMap, {u"Global"_s}, &db, &error));
        QVERIFY2(error.contains(u"page map"), qPrintable(error));
        QByteArray columns = good;
        // The first definition page is the catalogue's and the second Global's, which the expected
        // message confirms. The two-byte column count is at 25 in Jet 3 and at 45 in Jet 4.
        const int columnCount = qsizetype(definitions.at(1)) * page + (version == 3 ? 25 : 45);
        // Sets the high byte of the count, so the definition claims at least 0x4000 = 16384
        // columns.
        columns[columnCount + 1] = char(0x40);
        QVERIFY(!jet::readTables(columns, {u"Global"_s}, &db, &error));
        QVERIFY2(error.contains(u"definition of table Global"), qPrintable(error));
    }
}

void TestJetScene::childFailures_data()
{
    // The functions travel through the data table as void* and are cast back in childFailures().
    QTest::addColumn<void*>("hook");
    QTest::addColumn<QString>("expected");
    QTest::newRow("abort") << reinterpret_cast<void*>(&abortInChild) << u"it is damaged and cannot be read"_s;
    QTest::newRow("exit") << reinterpret_cast<void*>(&exitInChild) << u"it is damaged and cannot be read"_s;
    QTest::newRow("hang") << reinterpret_cast<void*>(&hangInChild) << u"took too long"_s;
}

// Whatever the parsing process does, this one gets an error back.
void TestJetScene::childFailures()
{
    QFETCH(void*, hook);
    QFETCH(QString, expected);
    jet::setChildHookForTests(reinterpret_cast<void (*)()>(hook));
    jet::Database db;
    QString error;
    // The final argument is the time limit the hanging child runs into; the other two children end
    // by themselves.
    const bool ok = jet::readTablesIsolated(jetfix::writeJet(sceneFixture(4).tables), {u"Items"_s}, &db, &error, 2000);
    // The hook is shared by the whole program, so it is removed before the checks: a failing
    // QVERIFY returns at once and would leave it set for later tests.
    jet::setChildHookForTests(nullptr);
    QVERIFY(!ok);
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestJetScene::notRegularFiles()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo.zem"_s);
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so a reader
    // that did not look at the file type first could hang.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY_FAILS(JetScene::open(ScenePath(fifo)), u"is not a regular file");
    QVERIFY(!JetScene::open(ScenePath(dir.path())));
    QVERIFY_FAILS(JetScene::open(ScenePath(dir.filePath(u"missing.zem"_s))), u"missing.zem");
}

// No window is needed, so the test runs without a display.
QTEST_GUILESS_MAIN(TestJetScene)
#include "tst_jetscene.moc"
