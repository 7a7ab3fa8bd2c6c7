// The scene window: loading a file, its place, size, background colour and picture, and files that
// are not usable scenes.
#include "tests/runtime/RuntimeTestSupport.h"
#include "tests/support/TestScenes.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "scene/SceneStore.h"
#include "tests/support/CheckResult.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

// Opens scene files through OpenSceneWindow and checks the window that comes back, or the message
// box and end code when none does. Each test makes its own Fakes, which supplies the file paths,
// the ZEMMain, the errlog entries and the end codes; a SceneBuilder writes the scene to disk
// before it is opened, and the bad files are either written raw or damaged by SQL afterwards.
// Message boxes are read back as records, so a test can count them without anybody pressing a
// button. Qt Test runs the private slots in the order declared and feeds a slot from the _data
// slot of the same name, so a new test must be declared here too.
class tst_SceneWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opensAtStoredPlaceAndSize();
    void nullGeometryKeepsInitialPlace_data();
    void nullGeometryKeepsInitialPlace();
    void backgroundColour_data();
    void backgroundColour();
    void backgroundPicture_data();
    void backgroundPicture();
    void backgroundPictureDrawnUnscaledAtTopLeft();
    void sameMissingBackgroundInTwoWindowsLogsTwice();
    void unusableFile_data();
    void unusableFile();
    void unusableFileWithAnotherWindowOpenKeepsRunning();
    void sceneWithoutItemsBuildsNoTable();
};

void tst_SceneWindow::initTestCase()
{
    ZEMMain::setUpApplication();
    // The tests decide themselves when windows go; Qt must not end the test run.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

// Checks the stored geometry, the window flags and the colour together. QPointer turns null if the
// window is deleted, so the checks after opening do not read a dangling pointer.
void tst_SceneWindow::opensAtStoredPlaceAndSize()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    // Stored places are in twips, 15 to a pixel: 1500, 3000, 4500, 3000 become left 100, top 200,
    // width 300, height 200.
    scene.window(QRect(1500, 3000, 4500, 3000), colourText(QColor(200, 10, 20)));

    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->geometry(), QRect(100, 200, 300, 200));
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window->testAttribute(Qt::WA_AlwaysShowToolTips));
    QCOMPARE(window->backgroundColour(), QColor(200, 10, 20));
    // The middle of the 300 x 200 window, so the colour must really be painted and not merely be
    // reported by backgroundColour().
    QCOMPARE(window->grab().toImage().pixelColor(150, 100), QColor(200, 10, 20));
    // A new file has a Null BGPath: that is one log line with an empty path.
    QCOMPARE(fakes.errlogEntries(), QStringList{u"Background picture not found..."_s});
    // A picture that is not found goes to the errlog alone; the user gets no box for it.
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void tst_SceneWindow::nullGeometryKeepsInitialPlace_data()
{
    QTest::addColumn<int>("nullField");
    // -1 stands for no single field: the test then leaves the Global row as SceneBuilder made it.
    QTest::newRow("all Null") << -1;
    QTest::newRow("SceneLeft Null") << int(GlobalField::SceneLeft);
    QTest::newRow("SceneTop Null") << int(GlobalField::SceneTop);
    QTest::newRow("SceneWidth Null") << int(GlobalField::SceneWidth);
    QTest::newRow("SceneHeight Null") << int(GlobalField::SceneHeight);
}

// One Null field is enough to drop the whole stored geometry. With SceneLeft Null the other three
// would give top 100 and 200 x 200 pixels, yet the window must keep its initial place and size.
void tst_SceneWindow::nullGeometryKeepsInitialPlace()
{
    QFETCH(int, nullField);
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    if (nullField >= 0) {
        GlobalRecord g;
        g.sceneLeft = 1500;
        g.sceneTop = 1500;
        g.sceneWidth = 3000;
        g.sceneHeight = 3000;
        GlobalFields fields{GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth,
                            GlobalField::SceneHeight};
        // The record holds a value for the field, but leaving it out of the set is what keeps it
        // Null in the file.
        fields.remove(GlobalField(nullField));
        scene.global(g, fields);
    }
    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(window);
    // 5040 x 4545 twips at the top-left corner.
    QCOMPARE(window->geometry(), QRect(0, 0, 336, 303));
}

void tst_SceneWindow::backgroundColour_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("bgColor");
    QTest::addColumn<QColor>("expected");
    // The colour expected wherever BGColor gives none: Null, empty text or text that is no number.
    const QColor window = *systemColour(5);
    QTest::newRow("Null: system window colour") << false << QString() << window;
    QTest::newRow("empty text: system window colour") << true << u""_s << window;
    QTest::newRow("0 is black") << true << u"0"_s << QColor(0, 0, 0);
    // The low byte is red: 0x00FF8000 has 00 for red, 80 for green and FF for blue, hence
    // QColor(0, 0x80, 0xFF).
    QTest::newRow("RGB in BGR order") << true << QString::number(0x00FF8000) << QColor(0, 0x80, 0xFF);
    // -2147483633 is 0x8000000F as 32 bits: the top bit marks a system colour and the low byte,
    // 15, is its index.
    QTest::newRow("system button face") << true << u"-2147483633"_s << *systemColour(15);
    QTest::newRow("not a number") << true << u"red"_s << window;
}

void tst_SceneWindow::backgroundColour()
{
    QFETCH(bool, set);
    QFETCH(QString, bgColor);
    QFETCH(QColor, expected);
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    GlobalRecord g;
    g.bgColor = bgColor;
    g.bgPath = QString();
    // BGPath is written in both cases, since a Null path would put a line in the errlog and the
    // last check expects none. Leaving BGColor out of the set is what makes it Null.
    scene.global(g, set ? GlobalFields{GlobalField::BGColor, GlobalField::BGPath} : GlobalFields{GlobalField::BGPath});

    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(window);
    QCOMPARE(window->backgroundColour(), expected);
    QCOMPARE(window->grab().toImage().pixelColor(10, 10), expected);
    QCOMPARE(fakes.errlogEntries(), QStringList());
}

void tst_SceneWindow::backgroundPicture_data()
{
    QTest::addColumn<QVariant>("embedded"); // bool, or invalid for Null
    QTest::addColumn<QVariant>("picture");  // QByteArray, or invalid for Null
    QTest::addColumn<QVariant>("path");     // QString, or invalid for Null; "<missing>" names a missing file
    QTest::addColumn<QSize>("shown");       // size of the picture shown, empty for none
    QTest::addColumn<QStringList>("log");

    // The embedded picture is 20 x 10 and the one on disk 30 x 40, so the size shown tells which
    // source was used.
    const QByteArray png = pictureBytes(QSize(20, 10), Qt::green);
    QTest::newRow("embedded") << QVariant(true) << QVariant(png) << QVariant(u""_s) << QSize(20, 10) << QStringList();
    QTest::newRow("embedded but empty") << QVariant(true) << QVariant(QByteArray()) << QVariant(u""_s) << QSize()
                                        << QStringList();
    // With the flag set the path plays no part: it is Null here too, and still no line is logged,
    // unlike the row "path Null" below.
    QTest::newRow("embedded but Null") << QVariant(true) << QVariant() << QVariant() << QSize() << QStringList();
    QTest::newRow("embedded but not a picture")
        << QVariant(true) << QVariant(QByteArray("not a picture")) << QVariant(u""_s) << QSize()
        << QStringList{u"Background picture not found..."_s};
    QTest::newRow("path empty") << QVariant(false) << QVariant() << QVariant(u""_s) << QSize() << QStringList();
    QTest::newRow("path of a file") << QVariant(false) << QVariant() << QVariant(u"<file>"_s) << QSize(30, 40)
                                    << QStringList();
    // The message puts nothing between the path and "not found...", so the path runs straight into
    // the words. A Null path leaves just "Background picture not found...".
    QTest::newRow("path missing") << QVariant(false) << QVariant() << QVariant(u"<missing>"_s) << QSize()
                                  << QStringList{u"Background picture <missing>not found..."_s};
    QTest::newRow("path Null") << QVariant(false) << QVariant() << QVariant() << QSize()
                               << QStringList{u"Background picture not found..."_s};
    // Both sources are usable here; the 30 x 40 result shows that the file was taken and the
    // embedded bytes were passed over.
    QTest::newRow("flag Null reads as not embedded")
        << QVariant() << QVariant(png) << QVariant(u"<file>"_s) << QSize(30, 40) << QStringList();
}

void tst_SceneWindow::backgroundPicture()
{
    QFETCH(QVariant, embedded);
    QFETCH(QVariant, picture);
    QFETCH(QVariant, path);
    QFETCH(QSize, shown);
    QFETCH(QStringList, log);
    Fakes fakes;
    const QString missing = fakes.file(u"gone.png"_s);
    const QString file = writePicture(fakes.file(u"bg.png"_s), QSize(30, 40), Qt::blue);

    SceneBuilder scene(fakes.file(u"a.zem"_s));
    GlobalRecord g;
    // The three fields are named in every row. One that the row leaves invalid gets no value in
    // the record, which is how it becomes Null.
    GlobalFields fields{GlobalField::BGEmbedded, GlobalField::BGPic, GlobalField::BGPath};
    if (embedded.isValid())
        g.bgEmbedded = embedded.toBool();
    if (picture.isValid())
        g.bgPic = picture.toByteArray();
    if (path.isValid())
        g.bgPath = path.toString() == u"<missing>"_s ? missing
                   : path.toString() == u"<file>"_s  ? file
                                                     : path.toString();
    scene.global(g, fields);

    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(window);
    // A default QSize is -1 x -1 and counts as empty, so the rows without a picture land here.
    if (shown.isEmpty())
        QVERIFY(window->backgroundPicture().isNull());
    else
        QCOMPARE(window->backgroundPicture().size(), shown);
    // The data function runs without a Fakes and cannot know the folder, so the placeholder is
    // filled in only now.
    for (QString& line : log)
        line.replace(u"<missing>"_s, missing);
    QCOMPARE(fakes.errlogEntries(), log);
    if (!log.isEmpty())
        QVERIFY(fakes.errlogWellFormed());
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

// The picture is 50 x 30 in a 200 x 200 window, so its last pixel is (49, 29). Column 50 and row
// 30 lie just outside and must show the background: a stretched, centred or tiled picture would
// fail one of the four checks.
void tst_SceneWindow::backgroundPictureDrawnUnscaledAtTopLeft()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 3000, 3000), colourText(Qt::white));
    GlobalRecord g;
    g.bgEmbedded = false;
    g.bgPath = writePicture(fakes.file(u"bg.png"_s), QSize(50, 30), Qt::blue);
    scene.global(g, {GlobalField::BGEmbedded, GlobalField::BGPath});

    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(window);
    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(49, 29), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(50, 10), QColor(Qt::white));
    QCOMPARE(shot.pixelColor(10, 30), QColor(Qt::white));
}

// The second window must report the missing file again, so a failed load may not be remembered in
// a way that silences the next one.
void tst_SceneWindow::sameMissingBackgroundInTwoWindowsLogsTwice()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    GlobalRecord g;
    g.bgPath = fakes.file(u"gone.bmp"_s);
    scene.global(g, {GlobalField::BGPath});
    QVERIFY(fakes.zemMain().OpenSceneWindow(scene.path()));
    QVERIFY(fakes.zemMain().OpenSceneWindow(scene.path()));
    QCOMPARE(openScenes().size(), 2);
    const QString line = u"Background picture "_s + g.bgPath.value() + u"not found..."_s;
    QCOMPARE(fakes.errlogEntries(), QStringList({line, line}));
}

namespace {
// Damages a finished scene through its own database handle. The store is released on return,
// before the test opens the file as a window. A failed QCOMPARE leaves just this helper: the
// failure is recorded, but the calling test goes on.
void execSql(const QString& path, const char* sql)
{
    const std::unique_ptr<SceneStore> store = test::openTestScene(path);
    QCOMPARE(sqlite3_exec(store->handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
}
} // namespace

void tst_SceneWindow::unusableFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << u"text"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("no Global row") << u"no-global-row"_s;
    QTest::newRow("Items table missing") << u"no-items"_s;
}

void tst_SceneWindow::unusableFile()
{
    QFETCH(QString, kind);
    Fakes fakes;
    const QString path = fakes.file(u"bad.zem"_s);
    if (kind == u"text" || kind == u"empty") {
        // The QFile lives in this block, so it is flushed and closed before the scene is opened.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == u"text")
            file.write("this is not a scene\n");
    } else {
        // The temporary builder is gone at the end of this statement, so execSql then works on a
        // complete scene and takes away one thing from it.
        SceneBuilder(path).window(QRect(0, 0, 3000, 3000));
        execSql(path, kind == u"no-global-row" ? "DELETE FROM Global" : "DROP TABLE Items");
    }

    QCOMPARE(fakes.zemMain().OpenSceneWindow(path), nullptr);
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(u"bad.zem"_s), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].title, ZEMMain::applicationTitle());
    // Runs pending deleteLater() calls first; otherwise a window already given up could still
    // appear among the top-level widgets below.
    flushDeletions();
    QCOMPARE(openScenes().size(), 0);
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ZEMScene*>(w));
    // It was the only window: the program ends.
    QCOMPARE(fakes.endCodes, QList<int>{1});
    // The box is the whole report: a file that cannot be used as a scene leaves no errlog line.
    QCOMPARE(fakes.errlogEntries(), QStringList());
}

void tst_SceneWindow::unusableFileWithAnotherWindowOpenKeepsRunning()
{
    Fakes fakes;
    SceneBuilder good(fakes.file(u"good.zem"_s));
    const QString bad = fakes.file(u"bad.zem"_s);
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("junk");
    // Closed by hand because file stays in scope: without this the junk might still sit in the
    // buffer when the scene is opened.
    file.close();

    // The good window must come first. The failure that ends the program when nothing else is open
    // must then leave it running, with no end code.
    QPointer<ZEMScene> first = fakes.zemMain().OpenSceneWindow(good.path());
    QVERIFY(first);
    QCOMPARE(fakes.zemMain().OpenSceneWindow(bad), nullptr);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    flushDeletions();
    QCOMPARE(openScenes(), QList<ZEMScene*>{first.data()});
    QVERIFY(fakes.endCodes.isEmpty());
}

void tst_SceneWindow::sceneWithoutItemsBuildsNoTable()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(window);
    QVERIFY(window->itemTable().empty());
    // The control array has one element even though the scene has no items, so its count is not
    // the number of items.
    QCOMPARE(window->picctrl().count(), 1);
    QVERIFY(!window->Timer1()->isActive());
    // Moving over the background of a scene without items changes nothing.
    window->HoverItem(-1);
    // The table has no item 3, yet the index is kept as given. HoverItem must therefore cope with
    // an index that has nothing behind it.
    window->HoverItem(3);
    QCOMPARE(window->hoveredIndex(), 3);
}

// QTEST_MAIN makes the QApplication before initTestCase runs. The .moc include that follows is
// needed because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_SceneWindow)
#include "tst_scenewindow.moc"
