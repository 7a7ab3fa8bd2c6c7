// The runtime with Jet scene files: an embedded picture that cannot be shown, a metafile among them,
// is left out and logged exactly as for any other unreadable picture, and as for the file's
// conversion; the pictures that can be shown are.
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "scene/jet/JetConvert.h"
#include "tests/runtime/RuntimeTestSupport.h"
#include "tests/scene/jet/JetFixtureWriter.h"
#include "tests/scene/jet/SceneFixture.h"
#include "tests/support/CheckResult.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;
using jetfix::Cell;

namespace {

// Column positions in the fixture writer's Items table.
enum { Top, Left, Width, Height, Key, Tooltip, Type, Action, PicEmb, Pic };

QByteArray png(const QColor& colour)
{
    return pictureBytes(QSize(8, 6), colour);
}

// A placeable metafile: its 22-byte header, the 18-byte metafile header, and the end record.
QByteArray placeableMetafile()
{
    return QByteArray::fromHex("d7cdc69a0000000000006400640060000000000017ce"
                               "010009000003120000000000030000000000"
                               "030000000000");
}

// An enhanced metafile header record and the end-of-file record.
QByteArray enhancedMetafile()
{
    QByteArray emf = QByteArray::fromHex("01000000") + QByteArray::fromHex("6c000000") + QByteArray(32, '\0') +
                     QByteArray(" EMF") + QByteArray::fromHex("00000100") + QByteArray(60, '\0');
    return emf + QByteArray::fromHex("0e00000014000000000000001000000014000000");
}

QByteArray jetScene(int version)
{
    jetfix::Table global = jetfix::sceneGlobalTable();
    global.rows.push_back({Cell::null(), Cell::flag(false), Cell::null(), Cell::number(0), Cell::number(0),
                           Cell::number(6000), Cell::number(3000), Cell::null(), Cell::string(QString()),
                           Cell::number(6)});
    jetfix::Table items = jetfix::sceneItemsTable();
    QByteArray cutShort = jetfix::wrapped(png(Qt::blue));
    cutShort.chop(10);
    const QList<QByteArray> stored = {jetfix::wrapped(placeableMetafile()), enhancedMetafile(), cutShort,
                                      jetfix::wrapped(png(Qt::red))};
    for (int i = 0; i < stored.size(); ++i) {
        std::vector<Cell> row(items.columns.size());
        row[Top] = Cell::number(150);
        row[Left] = Cell::number(150 + 1000 * i);
        row[Width] = Cell::number(600);
        row[Height] = Cell::number(600);
        row[Key] = Cell::number(i + 1);
        row[Tooltip] = Cell::string(QString());
        row[Type] = Cell::number(1);
        row[Action] = Cell::number(2);
        row[PicEmb] = Cell::flag(true);
        row[Pic] = Cell::binary(stored[i]);
        items.rows.push_back(row);
    }
    return jetfix::writeJet({global, items}, {version});
}

} // namespace

class tst_JetRuntime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { cleanUpWindows(); }
    void unreadablePicturesAreLogged_data();
    void unreadablePicturesAreLogged();
};

void tst_JetRuntime::initTestCase()
{
    ZEMMain::setUpApplication();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void tst_JetRuntime::unreadablePicturesAreLogged_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("converted");
    QTest::newRow("Jet 3") << 3 << false;
    QTest::newRow("Jet 4") << 4 << false;
    QTest::newRow("Jet 4, converted") << 4 << true;
}

void tst_JetRuntime::unreadablePicturesAreLogged()
{
    QFETCH(int, version);
    QFETCH(bool, converted);
    Fakes fakes;
    QString path = fakes.file(u"old.zem"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = jetScene(version);
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    if (converted) {
        const QString copy = fakes.file(u"new.zem"_s);
        QVERIFY_OK(convertJetScene(ScenePath(path), ScenePath(copy)));
        path = copy;
    }

    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(path);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The two metafiles and the stream shorter than it says, each as any unreadable picture is.
    QCOMPARE(fakes.errlogEntries(), QStringList(3, u"Picture not found..."_s));
    QVERIFY(fakes.errlogWellFormed());
    QCOMPARE(window->itemTable().size(), size_t(4));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(window->picctrl()[i]->picture().isNull());
    const QImage shown = window->picctrl()[4]->picture();
    QCOMPARE(shown.size(), QSize(8, 6));
    QCOMPARE(shown.pixelColor(3, 3), QColor(Qt::red));
}

QTEST_MAIN(tst_JetRuntime)
#include "tst_jetruntime.moc"
