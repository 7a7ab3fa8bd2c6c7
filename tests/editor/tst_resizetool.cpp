// The "Resize Object" dialog: its entries and the one-message-per-bad-entry rule.

#include "editor/Designmode.h"
#include "editor/Resizetool.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/Twips.h"
#include "scene/DbMapped.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

// Each test puts one item in a scene file, opens it in a Designmode window and builds a Resizetool
// over that window. It then types into the boxes, presses the button or Enter, and reads the
// outcome from the surface's twips geometry and the recorded message boxes. Index 0 of Text1,
// Label1, unitLabel and pixelLabel is the height and index 1 the width, while sizes in the checks
// are written width first. One pixel is 15 twips throughout.
class TestResizetool : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again for each data row, so no row sees the
    // ScenePath or CurrentKey set by an earlier one.
    void init()
    {
        EditorTestEnvironment::setUp();
        m_test = std::make_unique<EditorTestContext>();
    }
    void cleanup() { EditorTestEnvironment::tearDown(); }

    void parseSizeEntry_data();
    void parseSizeEntry();
    void rangeFollowsTheFileFormat_data();
    void rangeFollowsTheFileFormat();
    void layoutAndLoad();
    void update_data();
    void update();
    void enterUpdatesAndDialogStays();
    void pixelsFollowTheBoxes_data();
    void pixelsFollowTheBoxes();

private:
    // Valid only once init() has made m_test.
    EditorContext& context() { return m_test->context(); }
    // A design window on a scene with one item (Key 1), the menu's, shown by the family's element 1.
    std::unique_ptr<Designmode> surfaceWith(Family family, const QRectF& twips);

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    // A member rather than a local of surfaceWith, because the window returned from there goes on
    // using the scene this fixture created.
    std::unique_ptr<SceneFixture> m_fixture;
};

// Returns null when the window cannot load the scene, so callers check the pointer before they use
// it.
std::unique_ptr<Designmode> TestResizetool::surfaceWith(Family family, const QRectF& twips)
{
    m_fixture = std::make_unique<SceneFixture>();
    const QString scene = m_fixture->createScene();
    // Any family other than objlabel gets a hotspot row. The zeros are placeholders, since the
    // four fields are overwritten just below.
    ItemRecord item = family == Family::objlabel ? textItem(1, 0, 0, u"Label"_s) : hotspotItem(1, 0, 0, 0, 0);
    // The casts drop fractions, so pass whole twips.
    item.itmLeft = qint32(twips.left());
    item.itmTop = qint32(twips.top());
    item.itmWidth = qint32(twips.width());
    item.itmHeight = qint32(twips.height());
    m_fixture->addItem(scene, item);
    // The path has to be in the context before Form_Load, which takes no argument to say which
    // scene to open.
    context().ScenePath = ScenePath(scene);
    auto d = std::make_unique<Designmode>(context());
    if (!d->Form_Load())
        return nullptr;
    // The dialog takes its item from CurrentKey, so this must be set before a Resizetool is built.
    context().CurrentKey = ItemKey(1);
    return d;
}

void TestResizetool::parseSizeEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<qint64>("value"); // -1 for none
    QTest::newRow("whole") << u"400"_s << 1 << qint64(400);
    QTest::newRow("spaces") << u"  400 "_s << 1 << qint64(400);
    QTest::newRow("fraction rounds") << u"400.6"_s << 1 << qint64(401);
    // A tie goes to the even neighbour: 400.5 gives 400, where rounding halves up would give 401.
    // The row above is no tie, so 400.6 gives 401.
    QTest::newRow("half to even") << u"400.5"_s << 1 << qint64(400);
    QTest::newRow("top of range") << u"32767"_s << 1 << qint64(32767);
    // Format 1 stops at the 16-bit limit of 32767. The same text would pass in format 2, as the
    // next row shows with 40000.
    QTest::newRow("above range") << u"32768"_s << 1 << qint64(-1);
    QTest::newRow("above 16 bits in format 2") << u"40000"_s << 2 << qint64(40000);
    QTest::newRow("top of 32 bits") << u"2147483647"_s << 2 << qint64(2147483647);
    // One more than a qint32 holds. The result must be none, not a value wrapped round to a
    // negative number.
    QTest::newRow("beyond 32 bits") << u"2147483648"_s << 2 << qint64(-1);
    QTest::newRow("letters") << u"abc"_s << 2 << qint64(-1);
    QTest::newRow("empty") << QString() << 1 << qint64(-1);
    QTest::newRow("number and letters") << u"400px"_s << 1 << qint64(-1);
    // Qt's own text-to-double conversion accepts "inf" as a number, so this checks that a value
    // which is not finite is refused before it becomes an integer.
    QTest::newRow("infinite") << u"inf"_s << 2 << qint64(-1);
}

void TestResizetool::parseSizeEntry()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(qint64, value);
    // The zem:: is needed: inside the class the test slot of the same name hides the free
    // function.
    const std::optional<qint32> parsed = zem::parseSizeEntry(text, format);
    // Compared first, so that a row expecting none fails here instead of being passed over by the
    // if below. Because -1 means none, the table cannot express a parsed value of -1.
    QCOMPARE(parsed.has_value(), value != -1);
    if (parsed)
        QCOMPARE(qint64(*parsed), value);
}

void TestResizetool::rangeFollowsTheFileFormat_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("messages");
    QTest::newRow("format 2 takes 40000") << 2 << 40000.0 << 0;
    // The refused entry leaves the width at the 300 the item was made with.
    QTest::newRow("format 1 refuses 40000") << 1 << 300.0 << 1;
}

// Makes its own scene instead of calling surfaceWith, because the file format has to be chosen
// when the file is created.
void TestResizetool::rangeFollowsTheFileFormat()
{
    QFETCH(int, format);
    QFETCH(double, width);
    QFETCH(int, messages);
    // Declared before the window and the dialog, so it is destroyed after both.
    SceneFixture fixture;
    const QString scene = fixture.path(u"scene.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(scene), format));
    fixture.addItem(scene, hotspotItem(1, 100, 100, 300, 300));
    context().ScenePath = ScenePath(scene);
    Designmode d(context());
    QVERIFY(d.Form_Load());
    QVERIFY(d.surface()->element(Family::objimage, 1));
    context().CurrentKey = ItemKey(1);
    Resizetool tool(context(), d.commands(), &d);
    // Only the width is typed. The height box keeps the 300 it was loaded with, so it is a valid
    // entry and adds no message in either format.
    tool.Text1(1)->setText(u"40000"_s);
    tool.Command1_Click();
    QCOMPARE(d.surface()->twipsGeometry(Family::objimage, 1).width(), width);
    QCOMPARE(d.surface()->twipsGeometry(Family::objimage, 1).height(), 300.0);
    QCOMPARE(MessageBox::takeRecords().size(), messages);
}

void TestResizetool::layoutAndLoad()
{
    // Width and height differ so that boxes filled the wrong way round would show.
    auto d = surfaceWith(Family::objimage, QRectF(100, 200, 750, 375));
    QVERIFY(d);
    Resizetool tool(context(), d->commands(), d.get());
    QCOMPARE(tool.windowTitle(), u"Resize Object"_s);
    QCOMPARE(tool.size(), QSize(323, 61)); // 4845 x 915 twips
    QCOMPARE(tool.Label1(0)->text(), u"Height: "_s);
    QCOMPARE(tool.Label1(1)->text(), u"Width: "_s);
    // Masked rather than compared, since the alignment may carry a vertical flag as well.
    QVERIFY(tool.Label1(0)->alignment() & Qt::AlignRight);
    // At 15 twips to the pixel this is x 56, y 3, width 49 and height 24.
    QCOMPARE(tool.Text1(0)->geometry(), twipsToPixels(840, 45, 735, 360));
    // Each box's unit and pixels on its row, between the box and the button.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(tool.unitLabel(i)->text(), u"twips"_s);
        QVERIFY(tool.unitLabel(i)->geometry().left() > tool.Text1(i)->geometry().right());
        QVERIFY(tool.pixelLabel(i)->geometry().left() > tool.unitLabel(i)->geometry().right());
        QVERIFY(tool.pixelLabel(i)->geometry().right() < tool.Command1()->geometry().left());
        QCOMPARE(tool.pixelLabel(i)->geometry().center().y(), tool.Label1(i)->geometry().center().y());
    }
    // 375 / 15 = 25 for the height, and 750 / 15 = 50 for the width below.
    QCOMPARE(tool.pixelLabel(0)->text(), u"= 25 px"_s);
    QCOMPARE(tool.pixelLabel(1)->text(), u"= 50 px"_s);
    QCOMPARE(tool.Command1()->text(), u"&Update Object"_s);
    QVERIFY(tool.Command1()->isDefault());
    QCOMPARE(tool.Text1(0)->text(), u"375"_s);
    QCOMPARE(tool.Text1(1)->text(), u"750"_s);
}

void TestResizetool::update_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QSizeF>("size"); // width x height afterwards
    QTest::addColumn<int>("messages");
    QTest::newRow("both good") << u"600"_s << u"900"_s << QSizeF(900, 600) << 0;
    // The entries are judged separately: the good height is applied although the width is refused
    // and keeps its 750.
    QTest::newRow("height good, width letters") << u"400"_s << u"wide"_s << QSizeF(750, 400) << 1;
    QTest::newRow("both bad") << u"tall"_s << u"99999999999"_s << QSizeF(750, 375) << 2;
    // Zero is a valid size and is applied, while -15 is refused, so the item ends 0 wide and still
    // 375 high with one message.
    QTest::newRow("negative refused") << u"-15"_s << u"0"_s << QSizeF(0, 375) << 1;
}

void TestResizetool::update()
{
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QSizeF, size);
    QFETCH(int, messages);
    auto d = surfaceWith(Family::objlabel, QRectF(100, 200, 750, 375));
    QVERIFY(d);
    Resizetool tool(context(), d->commands(), d.get());
    tool.Text1(0)->setText(height);
    tool.Text1(1)->setText(width);
    tool.Command1_Click();
    // Compares the whole rectangle, so a resize that also moved the item from 100, 200 would fail.
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 1), QRectF(QPointF(100, 200), size));
    // The element on screen must follow the twips, not only the stored numbers.
    QCOMPARE(d->surface()->element(Family::objlabel, 1)->geometry(),
             twipsToPixels(100, 200, size.width(), size.height()));
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), messages);
    for (const MessageBox::Record& box : boxes) {
        // The two spaces after the full stop belong to the expected text.
        QCOMPARE(box.text, u"The value entered is not valid.  Please use integers only."_s);
        QCOMPARE(box.title, u"ZEM Desktop Scene Editor"_s);
        QCOMPARE(box.buttons, MsgButtons::Ok);
    }
}

void TestResizetool::enterUpdatesAndDialogStays()
{
    auto d = surfaceWith(Family::objimage, QRectF(0, 0, 375, 375));
    QVERIFY(d);
    // 20 x 10 pixels are 300 x 150 twips. The box takes the picture's size, which is why the
    // height is 150 after Enter although the item was made 375 high.
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    d->surface()->setPicture(Family::objimage, 1, CanvasPicture::decoded(red));
    d->surface()->setBackgroundColour(QColor(Qt::blue));
    Resizetool tool(context(), d->commands(), d.get());
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    tool.Text1(1)->setText(u"600"_s);
    QTest::keyClick(tool.Text1(1), Qt::Key_Return);
    // Updating does not close the dialog, so the second resize below can use the same one.
    QVERIFY(tool.isVisible());
    // Only the rectangle changes; the picture is not stretched.
    QCOMPARE(d->surface()->twipsGeometry(Family::objimage, 1).size(), QSizeF(600, 150));
    QCOMPARE(d->surface()->element(Family::objimage, 1)->picture().size(), QSize(20, 10));
    QImage shot = d->canvas()->grab().toImage();
    // The item sits at 0, 0, so canvas pixels are also box pixels. The box is now 600 / 15 = 40
    // pixels wide and the picture covers only the first 20.
    QCOMPARE(shot.pixelColor(25, 5), QColor(Qt::blue));  // beyond the picture, inside the box
    QCOMPARE(shot.pixelColor(39, 5), QColor(Qt::black)); // the box's border
    // Made smaller than its picture, the box shows the picture cut, not squeezed.
    tool.Text1(1)->setText(u"150"_s);
    tool.Text1(0)->setText(u"75"_s);
    tool.Command1_Click();
    shot = d->canvas()->grab().toImage();
    // The box is now 10 x 5 pixels: x 5 is picture and x 9 the right border. At x 15, and at y 7
    // further down, the canvas background must show where the uncut picture would have been.
    QCOMPARE(shot.pixelColor(5, 2), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(9, 2), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(15, 2), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(5, 7), QColor(Qt::blue));
}

void TestResizetool::pixelsFollowTheBoxes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pixels");
    QTest::newRow("whole pixels") << u"600"_s << u"= 40 px"_s;
    // 7.6 twips are just over half a pixel, so the label says 1 and not 0.
    QTest::newRow("rounded as the surface shows it") << u"7.6"_s << u"= 1 px"_s;
    // The label converts a negative number even though pressing the button would refuse it as a
    // size.
    QTest::newRow("negative") << u"-15"_s << u"= -1 px"_s;
    QTest::newRow("larger than a screen") << u"149985"_s << u"= 9999 px"_s;
    QTest::newRow("letters") << u"wide"_s << QString();
    QTest::newRow("beyond what the file holds") << u"99999999999"_s << QString();
}

void TestResizetool::pixelsFollowTheBoxes()
{
    QFETCH(QString, typed);
    QFETCH(QString, pixels);
    auto d = surfaceWith(Family::objlabel, QRectF(100, 200, 750, 375));
    QVERIFY(d);
    Resizetool tool(context(), d->commands(), d.get());
    tool.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tool));
    // Taken before typing, so that a label growing to "= 9999 px" cannot widen the dialog
    // unnoticed.
    const QSize size = tool.size();
    for (int i = 0; i < 2; ++i) {
        tool.Text1(i)->clear();
        QCOMPARE(tool.pixelLabel(i)->text(), QString());
        // Typed key by key, so the label is updated from unfinished text such as "-" on the way.
        // Only the final text is compared.
        QTest::keyClicks(tool.Text1(i), typed);
        QCOMPARE(tool.pixelLabel(i)->text(), pixels);
    }
    // The dialog keeps its size as the user types, and writes nothing until asked.
    QCoreApplication::processEvents();
    // Compared after processEvents, because a layout change caused by the labels would be
    // delivered as a posted event.
    QCOMPARE(tool.size(), size);
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 1), QRectF(100, 200, 750, 375));
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestResizetool)
#include "tst_resizetool.moc"
