/*
 * Converts Jet scene files written by the fixture writer into new scene files and checks both the
 * result and what a refusal leaves behind. Sources are built in memory, written to a temporary
 * folder and passed to convertJetScene() by path. A successful conversion is judged by opening the
 * new file with SceneStore and comparing its records with the fixture's. In the refusals an
 * existing target keeps its bytes, and a target that was not there before must not appear. The
 * source is compared byte for byte after both successful and failed conversions.
 */
#include "scene/SceneStore.h"
#include "scene/jet/JetConvert.h"
#include "tests/scene/jet/JetFixtureWriter.h"
#include "tests/scene/jet/SceneFixture.h"
#include "tests/support/CheckResult.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using jetfix::Cell;

namespace {

// Gives the path, or an empty string when the file cannot be opened or fewer bytes than given were
// written.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {};
    return path;
}

// An unreadable file gives an empty array, so comparing with bytes that are not empty also fails
// when the file is gone.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Items with the given keys and nothing else.
jetfix::Table itemsWithKeys(std::initializer_list<qint64> keys)
{
    jetfix::Table items = jetfix::sceneItemsTable();
    for (qint64 key : keys) {
        std::vector<Cell> row(items.columns.size());
        // Position 4 is ItemColumn::Key; the other cells keep their default kind and are stored as
        // NULL.
        row[4] = Cell::number(key);
        items.rows.push_back(row);
    }
    return items;
}

jetfix::Table globalRow()
{
    jetfix::Table global = jetfix::sceneGlobalTable();
    // One cell per column in stored order; the last one, 30, is NewKey.
    global.rows.push_back({Cell::string(u"Old scene"_s), Cell::flag(false), Cell::null(), Cell::null(), Cell::null(),
                           Cell::null(), Cell::null(), Cell::null(), Cell::null(), Cell::number(30)});
    return global;
}

} // namespace

class TestJetConvert : public QObject {
    Q_OBJECT

private slots:
    void convertsEveryField_data();
    void convertsEveryField();
    void refusesExistingTarget();
    void refusesAndLeavesNothing_data();
    void refusesAndLeavesNothing();
};

void TestJetConvert::convertsEveryField_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("Jet 3") << 3;
    QTest::newRow("Jet 4") << 4;
}

void TestJetConvert::convertsEveryField()
{
    QFETCH(int, version);
    const jetfix::SceneFixture fixture = jetfix::sceneFixture(version);
    QTemporaryDir dir;
    const QByteArray original = jetfix::writeJet(fixture.tables, {version, true});
    const QString from = writeFile(dir, u"old.zem"_s, original);
    const QString to = dir.filePath(u"new.zem"_s);

    QVERIFY_OK(convertJetScene(ScenePath(from), ScenePath(to)));
    // Conversion must leave the old file as it was.
    QCOMPARE(contents(from), original);

    auto storeOpened = SceneStore::open(ScenePath(to), SceneStore::Mode::ReadOnly);
    QVERIFY_OK(storeOpened);
    auto& store = *storeOpened;
    // The file's own structure is checked before its records, so a broken database is not mistaken
    // for a wrong field.
    const Result<QStringList> damage = store->quickCheck();
    QVERIFY_OK(damage);
    QCOMPARE(*damage, QStringList());
    const Result<GlobalRecord> global = store->readGlobal();
    QVERIFY_OK(global);
    QCOMPARE(jetfix::describe(*global), jetfix::describe(fixture.global));
    const Result<std::vector<ItemRecord>> itemsRead = store->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    QCOMPARE(items.size(), fixture.items.size());
    for (size_t i = 0; i < items.size(); ++i)
        QCOMPARE(jetfix::describe(items[i]), jetfix::describe(fixture.items[i]));
}

void TestJetConvert::refusesExistingTarget()
{
    QTemporaryDir dir;
    // The source is a valid scene, so the existing target is the only reason left to refuse.
    const QString from = writeFile(dir, u"old.zem"_s, jetfix::writeJet({globalRow(), itemsWithKeys({1})}));
    const QString to = writeFile(dir, u"taken.zem"_s, "someone's notes");
    QVERIFY_FAILS(convertJetScene(ScenePath(from), ScenePath(to)), u"already exists");
    QCOMPARE(contents(to), QByteArray("someone's notes"));
}

void TestJetConvert::refusesAndLeavesNothing_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("expected");

    jetfix::Table badItems = itemsWithKeys({4});
    // The column is widened to Long so that the source can hold 70000 at all. The scene's itmType
    // is a qint16, which ends at 32767, so the conversion has to refuse the value and name the
    // item by its Key.
    badItems.columns[6] = {u"ItmType"_s, jetfix::Type::Long, 0};
    badItems.rows[0][6] = Cell::number(70000);
    QTest::newRow("value out of range") << jetfix::writeJet({globalRow(), badItems})
                                        << u"Item with Key 4: ItmType holds a value no scene file can keep"_s;
    // A damaged index let two rows share a key; the new file's index refuses the second.
    QTest::newRow("duplicate key") << jetfix::writeJet({globalRow(), itemsWithKeys({2, 5, 2})}, {3})
                                   << u"an item with Key 2 is already there"_s;
    // The Global table is there but empty, which is a different case from a missing table.
    jetfix::Table noRow = jetfix::sceneGlobalTable();
    QTest::newRow("no Global row") << jetfix::writeJet({noRow, itemsWithKeys({1})}) << u"has no row"_s;
    // The length 16 keeps the literal's closing zero byte as part of the header; with 4080 more
    // bytes the file is 4096 long, one whole Jet 4 page.
    QTest::newRow("not a Jet file") << QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0')
                                    << u"is not a Jet (Access) scene file; only those can be converted"_s;
}

void TestJetConvert::refusesAndLeavesNothing()
{
    QFETCH(QByteArray, source);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString from = writeFile(dir, u"old.zem"_s, source);
    const QString to = dir.filePath(u"new.zem"_s);
    QVERIFY_FAILS(convertJetScene(ScenePath(from), ScenePath(to)), expected);
    QVERIFY(!QFile::exists(to));
    // SQLite keeps its rollback journal beside the database under this name. One left behind could
    // be applied to a later database of the same name.
    QVERIFY(!QFile::exists(to + u"-journal"_s));
    QCOMPARE(contents(from), source);
}

QTEST_GUILESS_MAIN(TestJetConvert)
#include "tst_jetconvert.moc"
