// Loading a scene onto the design surface: window, background and one element per item.

#include "editor/Designmode.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QAccessible>
#include <QDate>
#include <QFile>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

// Builds scene files, loads them with Form_Load and compares the window, the elements on the
// surface and the recorded messages with values worked out beforehand. A test puts the file's path
// into the shared context before it constructs the Designmode, then loads, and shows the window
// where its position on the screen matters. Rectangles are stored in twips, 15 to a pixel, and
// many checks look at both units. Message boxes and end calls are recorded by the test
// environment, so the tests can tell a load that merely complains from one that ends the editor.
class TestLoadScene : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this before each test function and each data row, so a ScenePath set for one row
    // does not reach the next.
    void init()
    {
        EditorTestEnvironment::setUp();
        // The assignment frees the previous test's context, which cleanup leaves alive, and does
        // so after setUp has run.
        m_test = std::make_unique<EditorTestContext>();
    }
    // QTest calls this after a failed check too. The test's local Designmode has been destroyed by
    // then, while the context it refers to still exists.
    void cleanup() { EditorTestEnvironment::tearDown(); }

    void newSceneKeepsDefaults();
    void storedWindowAndBackground_data();
    void storedWindowAndBackground();
    void everyItemType();
    void missingPicturesAreReported();
    void elementsReachAssistiveTechnology();
    void largeScenesLoadRowByRowInOrder();
    void unreadableSceneEndsEditor();

private:
    // The reference holds until the next init replaces m_test, so a test must not keep it beyond
    // its own run.
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    static QStringList messageTexts();
};

// Reduces the recorded boxes to strings, so that one list comparison covers text, order, title and
// buttons. A box with another title or other buttons gets a suffix naming its title, which makes a
// comparison with the bare text fail and shows the title in the output.
QStringList TestLoadScene::messageTexts()
{
    QStringList texts;
    for (const MessageBox::Record& r : MessageBox::takeRecords()) {
        // Every message of loading has only OK and the application title.
        texts << r.text + (r.title == u"ZEM Desktop Scene Editor"_s && r.buttons == MsgButtons::Ok
                               ? QString()
                               : u" [title %1]"_s.arg(r.title));
    }
    return texts;
}

// Loads a scene to which the test adds neither window values nor items, so what is checked are the
// defaults: window, background, empty families and the templates at index 0.
void TestLoadScene::newSceneKeepsDefaults()
{
    SceneFixture fixture;
    // The path goes in before the Designmode exists, because the window is built from this context
    // and Form_Load takes no argument.
    context().ScenePath = ScenePath(fixture.createScene());
    Designmode d(context());
    QVERIFY(d.Form_Load());
    d.showOnScreen();
    // Client 5205 x 3930 twips at (60, 60): the outer corner at the screen's corner.
    QCOMPARE(d.geometry(), QRect(0, 0, 355, 270));
    // 5205 / 15 = 347 and 3930 / 15 = 262 pixels. The 4-pixel border on each side makes the window
    // 355 x 270, and puts its corner at 60 / 15 - 4 = 0.
    QCOMPARE(d.canvas()->geometry(), QRect(4, 4, 347, 262));
    QCOMPARE(d.sceneTwips(), QRectF(60, 60, 5205, 3930));
    QCOMPARE(d.surface()->backgroundColour(), *systemColour(15));
    QVERIFY(d.surface()->backgroundPicture().isNull());
    // The templates are not counted: both counts are 0 although element 0 of each family exists.
    QCOMPARE(d.document()->imageCount(), qint16(0));
    QCOMPARE(d.document()->labelCount(), qint16(0));
    // The families and their hidden templates, at their places.
    const std::pair<Family, QRectF> templates[] = {
        {Family::objimage, {120, 1080, 375, 375}},
        {Family::objhimage, {600, 1080, 375, 375}},
        {Family::objlimage, {1080, 1080, 375, 375}},
        {Family::objlabel, {120, 720, 2295, 255}},
    };
    // The family's number indexes both the canvas's families and the list of names, so the enum
    // must run from 0 in the order objimage, objhimage, objlimage, objlabel. A reordered enum
    // fails here.
    for (const auto& [f, twips] : templates) {
        QCOMPARE(d.canvas()->family(int(f)).name(),
                 (QStringList{u"objimage"_s, u"objhimage"_s, u"objlimage"_s, u"objlabel"_s}[int(f)]));
        // Index 0 belongs to the template and is left out of indices(), so code that walks the
        // indices meets loaded items and not the template.
        QVERIFY(d.surface()->indices(f).isEmpty());
        const CanvasElement* templ = d.surface()->element(f, 0);
        QVERIFY(templ);
        QVERIFY(!templ->isVisible());
        QCOMPARE(d.surface()->twipsGeometry(f, 0), twips);
        // The same place in pixels: the label template's 2295 x 255 twips at (120, 720) are 153 x
        // 17 pixels at (8, 48).
        QCOMPARE(templ->geometry(), twipsToPixels(twips.x(), twips.y(), twips.width(), twips.height()));
        QCOMPARE(templ->hasBorder(), f != Family::objlabel);
    }
    QCOMPARE(d.surface()->element(Family::objlabel, 0)->text(), u"Label1"_s);
    QVERIFY(messageTexts().isEmpty());
}

// The colour is stored as text, so the rows cover a plain number, a reference to a system colour
// and two texts that give no number.
void TestLoadScene::storedWindowAndBackground_data()
{
    QTest::addColumn<QString>("colourText");
    QTest::addColumn<QColor>("colour");
    // The lowest byte is red: 255 gives full red, and 65280, which is 255 * 256, gives full green
    // in everyItemType.
    QTest::newRow("rgb") << u"255"_s << QColor(255, 0, 0);
    // As an unsigned 32-bit value this is 0x80000005: the high bit marks a system colour and the
    // low part, 5, is its index.
    QTest::newRow("system reference") << u"-2147483643"_s << *systemColour(5);
    // An empty text and a word both leave the background a new scene has, and neither brings up a
    // message.
    QTest::newRow("empty keeps default") << QString() << *systemColour(15);
    QTest::newRow("no number keeps default") << u"teal"_s << *systemColour(15);
}

// Stores a window rectangle and an embedded background picture together with the row's colour, and
// checks that the colour text has no effect on the other two.
void TestLoadScene::storedWindowAndBackground()
{
    QFETCH(QString, colourText);
    QFETCH(QColor, colour);
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    GlobalRecord g;
    g.sceneLeft = 1500;
    g.sceneTop = 1200;
    g.sceneWidth = 6000;
    g.sceneHeight = 4500;
    g.bgColor = colourText;
    // With this flag set the picture comes from the bytes in bgPic, so no path is needed.
    // missingPicturesAreReported covers the other case.
    g.bgEmbedded = true;
    g.bgPic = SceneFixture::pictureBytes(QSize(30, 20), Qt::blue);
    fixture.setGlobal(scene, g,
                      {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight,
                       GlobalField::BGColor, GlobalField::BGEmbedded, GlobalField::BGPic});
    context().ScenePath = ScenePath(scene);
    Designmode d(context());
    QVERIFY(d.Form_Load());
    d.showOnScreen();
    // The stored rectangle is the client area's, where the runtime shows the scene; the sizing
    // border lies around it.
    QCOMPARE(d.canvas()->geometry().translated(d.pos()), QRect(100, 80, 400, 300));
    QCOMPARE(d.geometry(), QRect(96, 76, 408, 308));
    QCOMPARE(d.surface()->backgroundColour(), colour);
    // The picture keeps its own 30 x 20 pixels and is not scaled to the 400 x 300 client area.
    QCOMPARE(d.surface()->backgroundPicture().size(), QSize(30, 20));
    QCOMPARE(d.surface()->backgroundPicture().pixelColor(5, 5), QColor(Qt::blue));
    // Entry 0 holds the background's bytes just as they were stored, not a picture encoded again.
    QCOMPARE(d.surface()->datapic()[0], *g.bgPic);
    QVERIFY(messageTexts().isEmpty());
}

// Loads one scene with each kind of item, plus rows with missing, unknown or malformed values.
// Keys and indices drift apart on purpose, so that a mix-up of the two shows.
void TestLoadScene::everyItemType()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    const QString red = fixture.writePicture(u"red.png"_s, QSize(20, 10), Qt::red);
    const QString green = fixture.writePicture(u"green.png"_s, QSize(8, 6), Qt::green);

    fixture.addItem(scene, hotspotItem(1, 300, 450, 1500, 750));
    fixture.addItem(scene, pictureItem(2, 600, 600, red)); // stored 10 x 10, shown 300 x 150
    // An empty path means no picture and no message. With no natural size to take, the element
    // keeps the stored 900 x 600.
    ItemRecord emptyPicture = pictureItem(3, 900, 90, QString());
    emptyPicture.itmWidth = 900;
    emptyPicture.itmHeight = 600;
    fixture.addItem(scene, emptyPicture);
    // Without a left value the stored top of 0 is ignored as well: the label takes the template's
    // whole rectangle, 2295 x 255 at (120, 720).
    ItemRecord text = textItem(4, std::nullopt, 0, u"Hello"_s); // no place: the template's
    text.itmTextColor = u"65280"_s;
    text.itmFont = u"DejaVu Sans|True|False|12|False|True"_s;
    fixture.addItem(scene, text);
    ItemRecord unknown = hotspotItem(5, 0, 0, 100, 100);
    // A type the loader does not know makes no element, takes no index and gives no message: the
    // next picture item, Key 6, becomes image 4.
    unknown.itmType = 7;
    fixture.addItem(scene, unknown);
    // One animation row makes three elements with the same index and tag, one in each picture
    // family. The two further pictures come from different sources here, one from a path and one
    // embedded.
    ItemRecord animation = pictureItem(6, 1500, 1500, green);
    animation.itmType = qint16(ItemType::Animation);
    animation.itmHPicEmbedded = false;
    animation.itmHPath = red;
    animation.itmLPicEmbedded = true;
    animation.itmLPicture = SceneFixture::pictureBytes(QSize(4, 4), Qt::white);
    fixture.addItem(scene, animation);
    // The string of a time item is a date format, so the label shows the current year and not the
    // letters.
    ItemRecord clock = textItem(7, 3000, 300, u"yyyy"_s);
    clock.itmType = qint16(ItemType::TimeDate);
    fixture.addItem(scene, clock);
    ItemRecord embedded = pictureItem(8, std::nullopt, 0, u"/not/used.png"_s);
    // The embedded bytes win over the path, which names no usable file. Were it looked for, the
    // check for no messages at the end would fail.
    embedded.itmPicEmbedded = true;
    embedded.itmPicture = SceneFixture::pictureBytes(QSize(12, 12), Qt::yellow);
    fixture.addItem(scene, embedded);
    ItemRecord malformed = textItem(9, 150, 150, u"Still here"_s);
    // Neither value can be converted, and the test expects the template's font and colour without
    // losing the row's text or place.
    malformed.itmFont = u"no separators"_s;
    malformed.itmTextColor = u"bright"_s;
    fixture.addItem(scene, malformed);

    context().ScenePath = ScenePath(scene);
    Designmode d(context());
    QVERIFY(d.Form_Load());
    d.showOnScreen();

    // Keys 1, 2, 3, 6 and 8 make images 1 to 5. The hidden families have a gap instead of their
    // own count: their single element has index 4, the same as the animation's main element.
    QCOMPARE(d.surface()->indices(Family::objimage), (QList<qint16>{1, 2, 3, 4, 5}));
    QCOMPARE(d.surface()->indices(Family::objhimage), QList<qint16>{4});
    QCOMPARE(d.surface()->indices(Family::objlimage), QList<qint16>{4});
    QCOMPARE(d.surface()->indices(Family::objlabel), (QList<qint16>{1, 2, 3}));
    QCOMPARE(d.document()->imageCount(), qint16(5));
    QCOMPARE(d.document()->labelCount(), qint16(3));

    // The index counts within a family while the tag is the item's Key as text, which is what ties
    // an element back to its row.
    struct Expected {
        Family family;
        qint16 index;
        QString tag;
        QRectF twips;
        bool visible;
        bool picture;
    };
    // Natural sizes are pixels times 15: the 20 x 10 file gives 300 x 150, 8 x 6 gives 120 x 90, 4
    // x 4 gives 60 x 60 and 12 x 12 gives 180 x 180.
    const Expected expected[] = {
        {Family::objimage, 1, u"1"_s, {300, 450, 1500, 750}, true, false}, // hotspot: stored size
        {Family::objimage, 2, u"2"_s, {600, 600, 300, 150}, true, true},   // natural size
        {Family::objimage, 3, u"3"_s, {900, 90, 900, 600}, true, false},   // empty picture
        {Family::objimage, 4, u"6"_s, {1500, 1500, 120, 90}, true, true},  // animation, inactive
        {Family::objhimage, 4, u"6"_s, {1500, 1500, 300, 150}, false, true},
        {Family::objlimage, 4, u"6"_s, {1500, 1500, 60, 60}, false, true},
        {Family::objimage, 5, u"8"_s, {120, 1080, 180, 180}, true, true},  // template place, embedded
        {Family::objlabel, 1, u"4"_s, {120, 720, 2295, 255}, true, false}, // template place
        {Family::objlabel, 2, u"7"_s, {3000, 300, 2200, 255}, true, false},
        {Family::objlabel, 3, u"9"_s, {150, 150, 2200, 255}, true, false},
    };
    for (const Expected& e : expected) {
        const CanvasElement* element = d.surface()->element(e.family, e.index);
        // The checks below dereference the pointer, so a missing element has to stop the test
        // here.
        QVERIFY(element);
        QCOMPARE(element->tag(), e.tag);
        QCOMPARE(d.surface()->twipsGeometry(e.family, e.index), e.twips);
        QCOMPARE(element->geometry(), twipsToPixels(e.twips.x(), e.twips.y(), e.twips.width(), e.twips.height()));
        // The animation's two state elements exist with their pictures loaded, but stay hidden on
        // the design surface.
        QCOMPARE(element->isVisible(), e.visible);
        QCOMPARE(!element->canvasPicture().isNull(), e.picture);
        // Picture elements have the thin border; labels none.
        QCOMPARE(element->hasBorder(), e.family != Family::objlabel);
    }
    QCOMPARE(d.surface()->element(Family::objimage, 2)->picture().pixelColor(3, 3), QColor(Qt::red));
    // Elements stack in creation order, later above earlier.
    QVERIFY(d.surface()->element(Family::objlabel, 1)->id() > d.surface()->element(Family::objimage, 3)->id());
    // The label of Key 4 follows the image of Key 3, and the image of Key 8 follows the animation
    // of Key 6, so ids rise with the rows across families and not just within one.
    QVERIFY(d.surface()->element(Family::objimage, 5)->id() > d.surface()->element(Family::objlimage, 4)->id());

    const CanvasElement* label = d.surface()->element(Family::objlabel, 1);
    QCOMPARE(label->text(), u"Hello"_s);
    QCOMPARE(label->textColour(), QColor(0, 255, 0));
    QVERIFY(label->font().bold());
    QVERIFY(label->font().underline());
    QCOMPARE(label->font().pointSizeF(), 12.0);
    QCOMPARE(d.surface()->element(Family::objlabel, 2)->text(), QString::number(QDate::currentDate().year()));
    // Values that do not convert keep the template's, and the row still loads.
    const CanvasElement* kept = d.surface()->element(Family::objlabel, 3);
    QCOMPARE(kept->text(), u"Still here"_s);
    QCOMPARE(kept->textColour(), d.surface()->element(Family::objlabel, 0)->textColour());
    QCOMPARE(kept->font(), d.surface()->element(Family::objlabel, 0)->font());

    QVERIFY(messageTexts().isEmpty());
}

// Checks that a picture that cannot be loaded costs one message and nothing else: the load
// succeeds, the element stays and the editor does not end.
void TestLoadScene::missingPicturesAreReported()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    const QString green = fixture.writePicture(u"green.png"_s, QSize(8, 6), Qt::green);
    const QString missingBackground = fixture.path(u"gone-bg.bmp"_s);
    const QString missingPicture = fixture.path(u"gone.gif"_s);
    const QString missingOver = fixture.path(u"gone-over.jpg"_s);
    const QString notAPicture = fixture.path(u"scene.zem"_s);
    GlobalRecord g;
    g.bgEmbedded = false;
    g.bgPath = missingBackground;
    fixture.setGlobal(scene, g, {GlobalField::BGEmbedded, GlobalField::BGPath});
    fixture.addItem(scene, pictureItem(1, 300, 300, missingPicture));
    ItemRecord animation = pictureItem(2, 1500, 1500, green);
    animation.itmType = qint16(ItemType::Animation);
    animation.itmHPicEmbedded = false;
    animation.itmHPath = missingOver;
    animation.itmLPicEmbedded = false;
    animation.itmLPath = QString(); // empty: no picture and no message
    fixture.addItem(scene, animation);
    fixture.addItem(scene, pictureItem(3, 600, 600, notAPicture));

    context().ScenePath = ScenePath(scene);
    Designmode d(context());
    QVERIFY(d.Form_Load());
    d.showOnScreen();
    // The order is part of the check: the background first, then the items by Key, with an
    // animation's main picture before its others. The .zem path gets the same wording as the files
    // that are gone, and the empty path is absent.
    QCOMPARE(messageTexts(),
             (QStringList{u"Picture not found: "_s + missingBackground, u"Picture not found: "_s + missingPicture,
                          u"Picture not found: "_s + missingOver, u"Picture not found: "_s + notAPicture}));
    // Each element stays, at its stored place, without the picture that failed.
    const CanvasElement* failed = d.surface()->element(Family::objimage, 1);
    QVERIFY(failed->isVisible());
    QVERIFY(failed->canvasPicture().isNull());
    // No picture means no natural size, so the stored 10 x 10 remains, unlike the 300 x 150 of a
    // picture that loads.
    QCOMPARE(d.surface()->twipsGeometry(Family::objimage, 1), QRectF(300, 300, 10, 10));
    QVERIFY(!d.surface()->element(Family::objimage, 2)->canvasPicture().isNull());
    // The state elements are made even without a picture. Their index is 2, as the animation is
    // the second picture item.
    QVERIFY(d.surface()->element(Family::objhimage, 2)->canvasPicture().isNull());
    QVERIFY(d.surface()->element(Family::objlimage, 2)->canvasPicture().isNull());
    QVERIFY(d.surface()->backgroundPicture().isNull());
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

// Reads the canvas as a screen reader would, through its accessible children, and checks their
// names, roles, order and screen position.
void TestLoadScene::elementsReachAssistiveTechnology()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    const QString red = fixture.writePicture(u"red.png"_s, QSize(20, 10), Qt::red);
    fixture.addItem(scene, hotspotItem(1, 0, 0, 300, 300));
    fixture.addItem(scene, pictureItem(2, 600, 0, red));
    ItemRecord animation = pictureItem(3, 1200, 0, red);
    animation.itmType = qint16(ItemType::Animation);
    fixture.addItem(scene, animation);
    fixture.addItem(scene, textItem(4, 0, 600, u"Welcome"_s));
    fixture.addItem(scene, textItem(5, 0, 1200, QString()));
    context().ScenePath = ScenePath(scene);
    Designmode d(context());
    QVERIFY(d.Form_Load());
    d.showOnScreen();
    // The last check compares screen coordinates, so the window has to be on the screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&d));

    // The editor shows no tooltips: a picture element is read by its kind and Key, a label by its
    // caption (or, empty, as a picture is). The hidden state elements are not there.
    QAccessibleInterface* canvas = QAccessible::queryAccessibleInterface(d.canvas());
    QVERIFY(canvas);
    QStringList names;
    QList<QAccessible::Role> roles;
    for (int i = 0; i < canvas->childCount(); ++i) {
        names << canvas->child(i)->text(QAccessible::Name);
        roles << canvas->child(i)->role();
    }
    // Five names for five items: the animation counts once, as its hidden elements are left out.
    // The empty label of Key 5 falls back to its kind and Key, yet keeps the role of a text.
    QCOMPARE(names, (QStringList{u"Hotspot (Key 1)"_s, u"Picture (Key 2)"_s, u"Animation (Key 3)"_s, u"Welcome"_s,
                                 u"Text (Key 5)"_s}));
    QCOMPARE(roles, (QList<QAccessible::Role>{QAccessible::Graphic, QAccessible::Graphic, QAccessible::Graphic,
                                              QAccessible::StaticText, QAccessible::StaticText}));
    // Children count from 0, so this is Key 2: 600 / 15 = 40 pixels from the canvas's left edge,
    // with the file's 20 x 10 pixels as its size.
    QCOMPARE(canvas->child(1)->rect(), QRect(d.canvas()->mapToGlobal(QPoint(40, 0)), QSize(20, 10)));
}

// Fills the Items table directly through SQLite and checks the rows at the edges: the batch
// boundary, the skipped row and the last index.
void TestLoadScene::largeScenesLoadRowByRowInOrder()
{
    // More rows than one batch, and more picture items than a family has indices: the items past
    // the last index make no element, and later labels still load, each with its place and tag.
    SceneFixture fixture;
    const QString scene = fixture.createScene();
    const QString missing = fixture.path(u"gone.png"_s);
    // Indices are qint16, so a family ends at 32767. With one of the 32770 rows making nothing,
    // 32769 rows want an index and the last two, Keys 32769 and 32770, get none.
    constexpr int kHotspots = 32767 + 3;
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(scene).constData(), &db), SQLITE_OK);
        // One transaction around the inserts spares SQLite a commit for each of more than 32000
        // rows.
        QCOMPARE(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db,
                                    "INSERT INTO Items (Key, ItmType, ItmLeft, ItmTop, ItmWidth, ItmHeight, "
                                    "ItmPicEmbedded, ItmPath, ItmString) "
                                    "VALUES (?1, ?2, ?1 % 100 * 15, 0, 150, 150, 0, ?3, ?4)",
                                    -1, &insert, nullptr),
                 SQLITE_OK);
        // Runs the one prepared statement again with new values. The SQL derives the left edge
        // from the Key, as Key % 100 * 15, so a place can be checked without a table of expected
        // values.
        auto row = [&](int key, int type, const QString& path, const QString& text) {
            const QByteArray p = path.toUtf8();
            const QByteArray t = text.toUtf8();
            sqlite3_bind_int(insert, 1, key);
            sqlite3_bind_int(insert, 2, type);
            // SQLITE_TRANSIENT makes SQLite copy the bytes. The binding outlasts sqlite3_reset,
            // whereas p is gone when the lambda returns.
            sqlite3_bind_text(insert, 3, p.constData(), int(p.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        };
        int key = 1;
        // key is declared outside the loop because it is needed afterwards: it ends at 32771, the
        // Key of the label.
        for (; key <= kHotspots; ++key) {
            // Missing pictures on both sides of the boundary, at 4096 and 4097, show by their
            // messages that neither row is lost, read twice or taken out of order.
            if (key == 4097) // the first row of the second batch
                row(key, 1, missing + u"-4097"_s, QString());
            else if (key == 30000)
                row(key, 7, QString(), QString()); // makes nothing, and takes no index
            else
                row(key, key == 4096 ? 1 : 0, key == 4096 ? missing + u"-4096"_s : QString(), QString());
        }
        row(key, 3, QString(), u"after"_s);
        row(key + 1, 1, missing + u"-past"_s, QString()); // past the last index: not looked for
        // The statement must be finalized before the close, as sqlite3_close refuses a connection
        // that still has one. The block ends before the editor opens the same file.
        sqlite3_finalize(insert);
        QCOMPARE(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    context().ScenePath = ScenePath(scene);
    Designmode d(context());
    QVERIFY(d.Form_Load());
    // No message names the path ending in -past: an item without an index is dropped before its
    // picture is looked for.
    QCOMPARE(messageTexts(), (QStringList{u"Picture not found: "_s + missing + u"-4096"_s,
                                          u"Picture not found: "_s + missing + u"-4097"_s}));
    QCOMPARE(d.document()->imageCount(), qint16(32767));
    QCOMPARE(d.document()->labelCount(), qint16(1));
    QCOMPARE(d.surface()->element(Family::objimage, 4096)->tag(), u"4096"_s);
    QCOMPARE(d.surface()->element(Family::objimage, 29999)->tag(), u"29999"_s);
    // Up to 29999 index and Key agree. Key 30000 made nothing, so from here on the Key is one
    // ahead of the index.
    QCOMPARE(d.surface()->element(Family::objimage, 30000)->tag(), u"30001"_s);
    QCOMPARE(d.surface()->element(Family::objimage, 32767)->tag(), QString::number(kHotspots - 2));
    // The last index holds Key 32768, whose left edge is 32768 % 100 * 15 = 68 * 15 = 1020 twips.
    QCOMPARE(d.surface()->twipsGeometry(Family::objimage, 32767), QRectF((kHotspots - 2) % 100 * 15, 0, 150, 150));
    QCOMPARE(d.surface()->element(Family::objlabel, 1)->text(), u"after"_s);
    // The label has Key 32771 and still loads as label 1, since a full image family does not stop
    // the rows that follow.
    QCOMPARE(d.surface()->element(Family::objlabel, 1)->tag(), QString::number(kHotspots + 1));
    QVERIFY(d.surface()->element(Family::objimage, 32767)->isVisible());
}

// Gives the editor a file that exists but is a picture under a scene's name. Form_Load must return
// false, show one message with the path and end the editor with code 1.
void TestLoadScene::unreadableSceneEndsEditor()
{
    SceneFixture fixture;
    const QString bogus = fixture.writePicture(u"bogus.zem"_s, QSize(4, 4), Qt::red);
    context().ScenePath = ScenePath(bogus);
    Designmode d(context());
    QVERIFY(!d.Form_Load());
    const QStringList texts = messageTexts();
    QCOMPARE(texts.size(), 1);
    // The size check above guards this access to the first text.
    QVERIFY2(texts[0].contains(bogus), qPrintable(texts[0]));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    d.close(); // nothing of a file that did not load is written
    // The list still holds the single 1: closing after a failed load adds no second end call,
    // unlike the 0 that closing a loaded scene records.
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
}

QTEST_MAIN(TestLoadScene)
#include "tst_loadscene.moc"
