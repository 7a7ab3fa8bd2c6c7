#include "JetFixtureWriter.h"
#include "JetIsolation.h"
#include "JetScene.h"
#include "JetTables.h"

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
using jetfix::Placement;

namespace {

const QString kSamples = QStringLiteral(ZEM_SHARED_FIXTURES_DIR "/jet");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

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

template<typename T> QString show(const std::optional<T>& v)
{
    if (!v)
        return u"NULL"_s;
    if constexpr (std::is_same_v<T, QString>)
        return u"'"_s + *v + u"'"_s;
    else if constexpr (std::is_same_v<T, QByteArray>)
        return u"bytes(%1,%2)"_s.arg(v->size()).arg(
            QString::fromLatin1(QCryptographicHash::hash(*v, QCryptographicHash::Sha256).toHex().left(12)));
    else if constexpr (std::is_same_v<T, bool>)
        return *v ? u"True"_s : u"False"_s;
    else
        return QString::number(*v);
}

// Every field in stored order, so a comparison names the field that differs.
QString describe(const GlobalRecord& g)
{
    return QStringList{show(g.sceneInfo),
                       show(g.bgEmbedded),
                       show(g.bgPic),
                       show(g.sceneTop),
                       show(g.sceneLeft),
                       show(g.sceneWidth),
                       show(g.sceneHeight),
                       show(g.bgColor),
                       show(g.bgPath),
                       show(g.newKey),
                       QString::number(g.malformed.bits())}
        .join(u" | ");
}

QString describe(const ItemRecord& r)
{
    return QStringList{show(r.itmTop),          show(r.itmLeft),
                       show(r.itmWidth),        show(r.itmHeight),
                       QString::number(r.key),  show(r.itmTooltip),
                       show(r.itmType),         show(r.itmAction),
                       show(r.itmPicEmbedded),  show(r.itmPicture),
                       show(r.itmPath),         show(r.itmString),
                       show(r.itmHPicEmbedded), show(r.itmHPicture),
                       show(r.itmHPath),        show(r.itmLPicEmbedded),
                       show(r.itmLPicture),     show(r.itmLPath),
                       show(r.itmTextColor),    show(r.itmHTextColor),
                       show(r.itmFont),         show(r.itmLaunchPath),
                       show(r.itmLaunchParams), show(r.itmLaunchStyle),
                       show(r.itmPassword),     QString::number(r.malformed.bits())}
        .join(u" | ");
}

// A bitmap without its file header: 2 x 2 pixels, 24 bits, rows padded to 4 bytes.
QByteArray bareDib()
{
    QByteArray dib(40, '\0');
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    return dib + QByteArray::fromHex("0000ff00ff000000ffffff00ff000000");
}

QByteArray withFileHeader(const QByteArray& dib)
{
    QByteArray bmp("BM");
    const quint32 size = quint32(14 + dib.size());
    bmp.append(reinterpret_cast<const char*>(&size), 4);
    bmp.append(QByteArray(4, '\0'));
    const quint32 offset = 54;
    bmp.append(reinterpret_cast<const char*>(&offset), 4);
    return bmp + dib;
}

QByteArray wrapped(const QByteArray& picture)
{
    QByteArray out("lt\0\0", 4);
    const quint32 size = quint32(picture.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    return out + picture;
}

QByteArray gif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13);
}

QByteArray jpeg(int size)
{
    QByteArray j("\xff\xd8\xff\xe0", 4);
    for (int i = 0; j.size() < size; ++i)
        j.append(char(i * 7));
    return j;
}

QString longText(int length, bool latinOnly)
{
    const QString pattern = latinOnly ? u"Grüße, £5 – café. "_s : u"Grüße, £5 – café. Ωμέγα Жук 日本 "_s;
    QString s;
    while (s.size() < length)
        s += pattern;
    return s.left(length);
}

// A scene with every item kind, embedded pictures in every storage form, linked pictures, NULLs,
// empty text and a memo over several pages; items stored out of Key order.
struct Fixture {
    std::vector<jetfix::Table> tables;
    GlobalRecord global;
    std::vector<ItemRecord> items; // ascending Key, pictures as the reader gives them
};

Fixture sceneFixture(int version)
{
    const bool latin = version == 3;
    Fixture f;
    jetfix::Table g = jetfix::sceneGlobalTable();
    const QString info = longText(9000, latin);
    const QByteArray background = withFileHeader(bareDib());
    g.rows.push_back({Cell::string(info, Placement::ManyPages), Cell::flag(true),
                      Cell::binary(wrapped(background), Placement::OnePage), Cell::number(120), Cell::number(-45),
                      Cell::number(9000), Cell::number(6000), Cell::string(u"-2147483633"_s), Cell::string(QString()),
                      Cell::number(12)});
    f.global = {info, true, background, 120, -45, 9000, 6000, u"-2147483633"_s, QString(), 12, {}};

    jetfix::Table it = jetfix::sceneItemsTable();
    const auto row = [&](std::initializer_list<std::pair<int, Cell>> cells) {
        std::vector<Cell> r(it.columns.size());
        for (const auto& [at, cell] : cells)
            r[size_t(at)] = cell;
        it.rows.push_back(r);
    };
    // Column positions in stored order.
    enum {
        Top,
        Left,
        Width,
        Height,
        Key,
        Tooltip,
        Type,
        Action,
        PicEmb,
        Pic,
        Path,
        String,
        HEmb,
        HPic,
        HPath,
        LEmb,
        LPic,
        LPath,
        TextColor,
        HTextColor,
        Font,
        LaunchPath,
        LaunchParams,
        LaunchStyle,
        Password
    };

    const QString label = latin ? u"Grüße £ €"_s : u"Grüße £ € Ω 日本"_s;
    row({{Top, Cell::number(300)},
         {Left, Cell::number(400)},
         {Width, Cell::number(2200)},
         {Height, Cell::number(255)},
         {Key, Cell::number(7)},
         {Tooltip, Cell::string(u"A label"_s)},
         {Type, Cell::number(3)},
         {Action, Cell::number(0)},
         {String, Cell::string(label)},
         {TextColor, Cell::string(u"-2147483641"_s)},
         {HTextColor, Cell::string(u"255"_s)},
         {Font, Cell::string(u"DejaVu Sans|True|False|9.75|False|True"_s)},
         {LaunchPath, Cell::string(u"/usr/bin/printf"_s)},
         {LaunchParams, Cell::string(u"'%s' \"$HOME\""_s)},
         {LaunchStyle, Cell::number(1)}});
    ItemRecord text;
    text.itmTop = 300;
    text.itmLeft = 400;
    text.itmWidth = 2200;
    text.itmHeight = 255;
    text.key = 7;
    text.itmTooltip = u"A label"_s;
    text.itmType = 3;
    text.itmAction = 0;
    text.itmPicEmbedded = false;
    text.itmHPicEmbedded = false;
    text.itmLPicEmbedded = false;
    text.itmString = label;
    text.itmTextColor = u"-2147483641"_s;
    text.itmHTextColor = u"255"_s;
    text.itmFont = u"DejaVu Sans|True|False|9.75|False|True"_s;
    text.itmLaunchPath = u"/usr/bin/printf"_s;
    text.itmLaunchParams = u"'%s' \"$HOME\""_s;
    text.itmLaunchStyle = 1;

    row({{Top, Cell::number(10)},
         {Left, Cell::number(20)},
         {Width, Cell::number(10)},
         {Height, Cell::number(10)},
         {Key, Cell::number(2)},
         {Tooltip, Cell::string(QString())},
         {Type, Cell::number(1)},
         {Action, Cell::number(6)},
         {PicEmb, Cell::flag(true)},
         {Pic, Cell::binary(gif(), Placement::InRow)}});
    ItemRecord picture;
    picture.itmTop = 10;
    picture.itmLeft = 20;
    picture.itmWidth = 10;
    picture.itmHeight = 10;
    picture.key = 2;
    picture.itmTooltip = QString();
    picture.itmType = 1;
    picture.itmAction = 6;
    picture.itmPicEmbedded = true;
    picture.itmPicture = gif();
    picture.itmHPicEmbedded = false;
    picture.itmLPicEmbedded = false;

    const QByteArray big = jpeg(11000);
    row({{Top, Cell::number(-32768)},
         {Left, Cell::number(32767)},
         {Key, Cell::number(5)},
         {Tooltip, Cell::string(u"Three pictures"_s)},
         {Type, Cell::number(2)},
         {Action, Cell::number(1)},
         {PicEmb, Cell::flag(true)},
         {Pic, Cell::binary(wrapped(big), Placement::ManyPages)},
         {HEmb, Cell::flag(true)},
         {HPic, Cell::binary(bareDib(), Placement::OnePage)},
         {HPath, Cell::string(u"/old/unused.bmp"_s)},
         {LEmb, Cell::flag(false)},
         {LPath, Cell::string(u"/pictures/activated.gif"_s)},
         {LaunchPath, Cell::string(u"/scenes/next.zem"_s)}});
    ItemRecord animation;
    animation.itmTop = -32768;
    animation.itmLeft = 32767;
    animation.key = 5;
    animation.itmTooltip = u"Three pictures"_s;
    animation.itmType = 2;
    animation.itmAction = 1;
    animation.itmPicEmbedded = true;
    animation.itmPicture = big;
    animation.itmHPicEmbedded = true;
    animation.itmHPicture = withFileHeader(bareDib());
    animation.itmHPath = u"/old/unused.bmp"_s;
    animation.itmLPicEmbedded = false;
    animation.itmLPath = u"/pictures/activated.gif"_s;
    animation.itmLaunchPath = u"/scenes/next.zem"_s;

    // Only the key: every other field Null (a Boolean reads False, as Jet stores no Null for it).
    row({{Key, Cell::number(3)}});
    ItemRecord bare;
    bare.key = 3;
    bare.itmPicEmbedded = false;
    bare.itmHPicEmbedded = false;
    bare.itmLPicEmbedded = false;

    row({{Key, Cell::number(11)},
         {Type, Cell::number(4)},
         {Action, Cell::number(4)},
         {String, Cell::string(u"hh:mm:ss"_s)},
         {TextColor, Cell::string(u"16777215"_s)},
         {Font, Cell::string(u"DejaVu Sans|False|False|12|False|False"_s)},
         {Password, Cell::string(u"x"_s)}});
    ItemRecord clock;
    clock.key = 11;
    clock.itmType = 4;
    clock.itmAction = 4;
    clock.itmString = u"hh:mm:ss"_s;
    clock.itmTextColor = u"16777215"_s;
    clock.itmFont = u"DejaVu Sans|False|False|12|False|False"_s;
    clock.itmPassword = u"x"_s;
    clock.itmPicEmbedded = false;
    clock.itmHPicEmbedded = false;
    clock.itmLPicEmbedded = false;

    f.tables = {g, it};
    f.items = {picture, bare, animation, text, clock};
    return f;
}

// Page numbers of one kind in a fixture file: 0x02 definitions, 0x01 data, or long-value pages.
enum class PageKind { Definition, Data, LongValue };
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

void abortInChild()
{
    std::abort();
}

void hangInChild()
{
    for (;;)
        ::pause();
}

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
    QVERIFY2(jet::readTablesIsolated(readFile(kSamples + u'/' + file), {u"msp_projects"_s}, &db, &error),
             qPrintable(error));
    QCOMPARE(db.version, version);
    const jet::Table* t = db.table(u"MSP_PROJECTS");
    QVERIFY(t);
    QCOMPARE(t->rows.size(), size_t(1));
    const auto& row = t->rows.front();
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
    QCOMPARE(value("PROJ_OPT_CALC_ACT_COSTS"), u"-1"_s);
    QCOMPARE(value("PROJ_OPT_MULT_CRITICAL_PATHS"), u"0"_s);
    QCOMPARE(value("PROJ_OPT_CURRENCY_DIGITS"), u"2"_s);
    QCOMPARE(value("PROJ_OPT_MINUTES_PER_WEEK"), u"2400"_s);

    const jet::Value& author = row[size_t(t->columnIndex(u"PROJ_PROP_AUTHOR"))];
    QCOMPARE(author.kind, jet::Value::Kind::Text);
    QCOMPARE(author.text.size(), 348);
    QVERIFY(author.text.startsWith(u"Jon Iles this is a a vawesrasoih aksdkl fas"));
    QVERIFY(author.text.endsWith(u"lkasj dlkfslkd jflksjadf as"));

    const jet::Value& ole = row[size_t(t->columnIndex(u"RESERVED_BINARY_DATA"))];
    QCOMPARE(ole.kind, jet::Value::Kind::Bytes);
    QCOMPARE(ole.bytes.size(), 22970);
    QCOMPARE(QCryptographicHash::hash(ole.bytes, QCryptographicHash::Sha256).toHex(),
             QByteArray("4444aa8e05096187493aef56724710e8841de604196e58089d48ab801338ceb0"));
}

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
        QCOMPARE(describe(a.rows[0][i]), describe(b.rows[0][i]));
        QCOMPARE(a.rows[0][i], b.rows[0][i]);
    }
}

void TestJetScene::sampleTypes()
{
    jet::Database db;
    QString error;
    QVERIFY2(
        jet::readTables(readFile(kSamples + u"/testV1997.mdb"_s), {u"Table1"_s, u"Table3"_s, u"NoSuch"_s}, &db, &error),
        qPrintable(error));
    QCOMPARE(db.tables.size(), size_t(2));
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
            if (!v.isNull())
                values << v.text;
        }
        rows << values.join(u',');
    }
    rows.sort();
    QCOMPARE(rows, QStringList({u"row1col1"_s, u"row2col1,row2col3"_s, u"row3col3,row3col9"_s, u"row4col1,row4col2"_s,
                                u"row5col2"_s, u"row6col2,row6col3"_s, u"row7col1,row7col7"_s}));
}

void TestJetScene::roundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("compressText");
    QTest::newRow("Jet 3") << 3 << false;
    QTest::newRow("Jet 4") << 4 << false;
    QTest::newRow("Jet 4, compressed text") << 4 << true;
}

void TestJetScene::roundTrip()
{
    QFETCH(int, version);
    QFETCH(bool, compressText);
    const Fixture fixture = sceneFixture(version);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"scene.zem"_s, jetfix::writeJet(fixture.tables, {version, compressText}));

    QString error;
    const std::unique_ptr<JetScene> scene = JetScene::open(path, &error);
    QVERIFY2(scene, qPrintable(error));
    QCOMPARE(scene->path(), path);
    QCOMPARE(scene->jetVersion(), version);
    const std::optional<GlobalRecord> global = scene->readGlobal(&error);
    QVERIFY(global);
    QCOMPARE(describe(*global), describe(fixture.global));
    std::vector<ItemRecord> items;
    QVERIFY(scene->readItems(&items, &error));
    QCOMPARE(items.size(), fixture.items.size());
    for (size_t i = 0; i < items.size(); ++i)
        QCOMPARE(describe(items[i]), describe(fixture.items[i]));

    // The open goes through the separate reader process; reading in this one gives the same.
    jet::Database db;
    QVERIFY(jet::readTables(readFile(path), {u"Global"_s, u"Items"_s}, &db, &error));
    const std::unique_ptr<JetScene> direct = JetScene::fromDatabase(path, db, &error);
    QVERIFY(direct);
    QCOMPARE(describe(*direct->readGlobal(&error)), describe(*global));
}

void TestJetScene::refusesWhatIsNoScene_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    jetfix::Table global = jetfix::sceneGlobalTable();
    jetfix::Table items = jetfix::sceneItemsTable();
    QTest::newRow("no Items table") << jetfix::writeJet({global}) << u"table Items is missing"_s;
    QTest::newRow("no tables") << jetfix::writeJet({}) << u"table Global is missing\ntable Items is missing"_s;
    jetfix::Table lacking = items;
    lacking.columns.erase(lacking.columns.begin() + 20);
    QTest::newRow("no ItmFont column") << jetfix::writeJet({global, lacking}, {3})
                                       << u"column Items.ItmFont is missing"_s;
    QTest::newRow("empty file") << QByteArray() << u"the file is empty"_s;
    QTest::newRow("SQLite file") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0')
                                 << u"it is not a Jet database"_s;
    QByteArray ace = jetfix::writeJet({global, items});
    ace.replace(4, 15, "Standard ACE DB");
    QTest::newRow("Access 2007") << ace << u"it is not a Jet database"_s;
    QByteArray later = jetfix::writeJet({global, items});
    later[0x14] = 2;
    QTest::newRow("newer format") << later << u"in a Jet format other than Jet 3"_s;
}

void TestJetScene::refusesWhatIsNoScene()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"x.zem"_s, file);
    QString error;
    QVERIFY(!JetScene::open(path, &error));
    QVERIFY2(error.contains(u'"' + path + u'"'), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

// Values a scene field cannot hold are reported, never read as 0 or cut.
void TestJetScene::wrongValuesAreMalformed()
{
    jetfix::Table global = jetfix::sceneGlobalTable();
    global.columns[3].type = jetfix::Type::Long; // SceneTop
    global.columns[9].type = jetfix::Type::Text; // NewKey
    global.columns[9].size = 10;
    global.rows.push_back({Cell::string(QString()), Cell::flag(false), Cell::null(), Cell::number(40000),
                           Cell::number(5), Cell::null(), Cell::null(), Cell::string(u"1"_s), Cell::null(),
                           Cell::string(u"12"_s)});
    jetfix::Table items = jetfix::sceneItemsTable();
    items.columns[0].type = jetfix::Type::Text; // ItmTop
    items.columns[0].size = 10;
    items.columns[11].type = jetfix::Type::Memo; // ItmString
    std::vector<Cell> row(items.columns.size());
    row[0] = Cell::string(u"100"_s);
    row[11] = Cell::string(QString(300, u'x'));
    items.rows.push_back(row); // and no Key
    row[4] = Cell::number(4);
    row[11] = Cell::string(u"fine"_s);
    items.rows.push_back(row);

    QTemporaryDir dir;
    const QString path = writeFile(dir, u"x.zem"_s, jetfix::writeJet({global, items}));
    QString error;
    const std::unique_ptr<JetScene> scene = JetScene::open(path, &error);
    QVERIFY2(scene, qPrintable(error));
    const GlobalRecord g = *scene->readGlobal(&error);
    QCOMPARE(g.malformed, GlobalFields({GlobalField::SceneInfo, GlobalField::SceneTop, GlobalField::NewKey}));
    QVERIFY(!g.sceneInfo && !g.sceneTop && !g.newKey);
    QCOMPARE(g.sceneLeft, std::optional<qint16>(5));
    std::vector<ItemRecord> list;
    QVERIFY(scene->readItems(&list, &error));
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].malformed, ItemFields({ItemField::ItmTop, ItemField::Key, ItemField::ItmString}));
    QCOMPARE(list[0].key, 0);
    QCOMPARE(list[1].malformed, ItemFields({ItemField::ItmTop}));
    QCOMPARE(list[1].itmString, std::optional<QString>(u"fine"_s));
}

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
        QTest::newRow(name("cut inside a page")) << good.left(good.size() - page / 3) << true;
        QTest::newRow(name("last page missing")) << good.left(good.size() - page) << false;
        QTest::newRow(name("half the pages")) << good.left((good.size() / page / 2) * page) << false;
        QByteArray other = good;
        other[0x14] = char(version == 3 ? 1 : 0); // the other version's page size
        QTest::newRow(name("wrong page size")) << other << true;
        QByteArray zeroed = good;
        zeroed.replace(2 * page, page, QByteArray(page, '\0'));
        QTest::newRow(name("table of contents zeroed")) << zeroed << true;

        const struct {
            const char* what;
            PageKind kind;
        } kinds[] = {
            {"definition", PageKind::Definition}, {"data", PageKind::Data}, {"long value", PageKind::LongValue}};
        for (const auto& k : kinds) {
            for (int p : pagesOf(good, version, k.kind)) {
                for (int at : {0, 2, 4, 8, 12, 16, 24, 45, 55, 63, 80, 200, page - 40, page - 8, page - 2}) {
                    QByteArray flipped = good;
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
    const std::unique_ptr<JetScene> scene = JetScene::open(path, &error);
    if (mustFail)
        QVERIFY(!scene);
    if (!scene)
        QVERIFY2(error.startsWith(u'"' + path + u'"'), qPrintable(error));
    // The same bytes parsed in this process, where the sanitizers watch.
    jet::Database db;
    jet::readTables(file, {u"Global"_s, u"Items"_s}, &db, &error);
}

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
    QRandomGenerator random(seed);
    QByteArray file = jetfix::writeJet(sceneFixture(version).tables, {version, seed % 2 == 0});
    const int flips = 1 + int(random.bounded(24));
    for (int i = 0; i < flips; ++i) {
        // Mostly in the structure at the start of each page, where a flip does the most harm.
        const int page = int(random.bounded(quint32(file.size() / jetfix::pageSize(version))));
        const int offset =
            random.bounded(4) == 0 ? int(random.bounded(quint32(jetfix::pageSize(version)))) : int(random.bounded(96));
        file[qsizetype(page) * jetfix::pageSize(version) + offset] = char(random.bounded(256));
    }
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"random.zem"_s, file);
    QString error;
    const std::unique_ptr<JetScene> scene = JetScene::open(path, &error);
    if (!scene)
        QVERIFY2(error.startsWith(u'"' + path + u'"'), qPrintable(error));
    jet::Database db;
    jet::readTables(file, {u"Global"_s, u"Items"_s}, &db, &error);
}

// Damage the library would not survive on its own is stopped before it gets there.
void TestJetScene::guardsInProcess()
{
    for (int version : {3, 4}) {
        const int page = jetfix::pageSize(version);
        jetfix::Table global = jetfix::sceneGlobalTable();
        global.rows.push_back({Cell::string(longText(20000, true), Placement::ManyPages), Cell::flag(false),
                               Cell::null(), Cell::null(), Cell::null(), Cell::null(), Cell::null(), Cell::null(),
                               Cell::null(), Cell::number(1)});
        const QByteArray good = jetfix::writeJet({global, jetfix::sceneItemsTable()}, {version, false});
        const QList<int> chain = pagesOf(good, version, PageKind::LongValue);
        QVERIFY(chain.size() >= 3);
        const int rowCountOffset = version == 3 ? 8 : 12;
        const auto rowStart = [&](const QByteArray& f, int p) {
            const qsizetype at = qsizetype(p) * page + rowCountOffset + 2;
            return qsizetype(p) * page + (quint8(f[at]) | quint8(f[at + 1]) << 8);
        };

        // The last piece of the memo points back to the first: a loop.
        QByteArray loop = good;
        loop[rowStart(loop, chain.last()) + 1] = char(chain.first());
        jet::Database db;
        QString error;
        QVERIFY2(jet::readTables(loop, {u"Global"_s, u"Items"_s}, &db, &error), qPrintable(error));
        QCOMPARE(db.table(u"Global")->rows.at(0).at(0).kind, jet::Value::Kind::Bad);
        QTemporaryDir dir;
        const QString path = writeFile(dir, u"loop.zem"_s, loop);
        const std::unique_ptr<JetScene> scene = JetScene::open(path, &error);
        QVERIFY2(scene, qPrintable(error));
        QCOMPARE(scene->readGlobal(&error)->malformed, GlobalFields({GlobalField::SceneInfo}));

        // A chain that leaves the file.
        QByteArray outside = good;
        outside[rowStart(outside, chain.first()) + 3] = char(0x7f);
        QVERIFY(jet::readTables(outside, {u"Global"_s}, &db, &error));
        QCOMPARE(db.tables.at(0).rows.at(0).at(0).kind, jet::Value::Kind::Bad);

        // A usage map of an unknown kind, and a definition claiming more columns than a row has room for.
        const QList<int> definitions = pagesOf(good, version, PageKind::Definition);
        QByteArray badMap = good;
        badMap[rowStart(good, 1)] = 7; // the first map on page 1 is the catalogue's
        QVERIFY(!jet::readTables(badMap, {u"Global"_s}, &db, &error));
        QVERIFY2(error.contains(u"page map"), qPrintable(error));
        QByteArray columns = good;
        const int columnCount = qsizetype(definitions.at(1)) * page + (version == 3 ? 25 : 45);
        columns[columnCount + 1] = char(0x40);
        QVERIFY(!jet::readTables(columns, {u"Global"_s}, &db, &error));
        QVERIFY2(error.contains(u"definition of table Global"), qPrintable(error));
    }
}

void TestJetScene::childFailures_data()
{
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
    const bool ok = jet::readTablesIsolated(jetfix::writeJet(sceneFixture(4).tables), {u"Items"_s}, &db, &error, 2000);
    jet::setChildHookForTests(nullptr);
    QVERIFY(!ok);
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestJetScene::notRegularFiles()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo.zem"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString error;
    QVERIFY(!JetScene::open(fifo, &error));
    QVERIFY2(error.contains(u"is not a regular file"), qPrintable(error));
    QVERIFY(!JetScene::open(dir.path(), &error));
    QVERIFY(!JetScene::open(dir.filePath(u"missing.zem"_s), &error));
    QVERIFY2(error.contains(u"missing.zem"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestJetScene)
#include "tst_jetscene.moc"
