// Direct manipulation on the design surface: selection, rubber band, handle resize, group move,
// snapping and the keyboard.

#include "editor/DesignSurface.h"
#include "editor/Designmode.h"
#include "editor/EditCommands.h"
#include "editor/ItemDialogMode.h"
#include "editor/SceneDocument.h"
#include "editor/menuhost.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace zem;

class TestSurfaceEditing : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clicksSelect();
    void rubberBand();
    void handleResizesOneItem();
    void dragMovesTheSelection();
    void dragSnapsToANeighbour_data();
    void dragSnapsToANeighbour();
    void arrowKeysMoveTheSelection();
    void deleteKeyAsksOnceForAll();
    void enterOpensPropertiesForOneItem();

private:
    std::unique_ptr<Designmode> openScene();
    static void mouse(Designmode& d, QEvent::Type type, const QPointF& at, Qt::KeyboardModifiers modifiers = {});
    static void drag(Designmode& d, const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers = {});
    static void key(Designmode& d, int key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false);
    QRect stored(qint32 key) const;
    static QList<qint32> selected(const Designmode& d)
    {
        QList<qint32> keys;
        for (const ItemKey key : d.document()->selection())
            keys << key.value();
        return keys;
    }
    static void select(Designmode& d, const QList<qint32>& keys)
    {
        ItemKeys items;
        for (const qint32 key : keys)
            items << ItemKey(key);
        d.document()->setSelection(items);
    }
    static std::optional<QRectF> itemTwips(const Designmode& d, qint32 key) { return d.document()->rect(ItemKey(key)); }
    static QUndoStack* undoStack(const Designmode& d) { return d.commands()->undoStack(); }

    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
};

void TestSurfaceEditing::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    GlobalRecord window;
    window.sceneLeft = 0;
    window.sceneTop = 0;
    window.sceneWidth = 6000; // 400 x 300 pixels
    window.sceneHeight = 4500;
    m_fixture->setGlobal(
        m_scene, window,
        {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight});
    m_fixture->addItem(m_scene, hotspotItem(1, 150, 300, 750, 750));   // pixels 10, 20, 50 x 50
    m_fixture->addItem(m_scene, hotspotItem(2, 1500, 1500, 750, 750)); // pixels 100, 100, 50 x 50
    ItemRecord picture = hotspotItem(3, 3000, 450, 300, 300);          // pixels 200, 30, 20 x 20
    picture.itmType = qint16(ItemType::Picture);
    picture.itmPicEmbedded = true;
    picture.itmPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::red);
    m_fixture->addItem(m_scene, picture);
    m_fixture->addItem(m_scene, textItem(4, 300, 3300, u"A caption that wraps"_s)); // pixels 20, 220
}

void TestSurfaceEditing::cleanup()
{
    MessageBox::takeRecords();
    m_fixture.reset();
}

std::unique_ptr<Designmode> TestSurfaceEditing::openScene()
{
    return m_test->openDesignWindow(m_scene);
}

void TestSurfaceEditing::mouse(Designmode& d, QEvent::Type type, const QPointF& at, Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, d.canvas()->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(d.canvas(), &event);
}

void TestSurfaceEditing::drag(Designmode& d, const QPointF& from, const QPointF& to, Qt::KeyboardModifiers modifiers)
{
    mouse(d, QEvent::MouseButtonPress, from, modifiers);
    mouse(d, QEvent::MouseMove, (from + to) / 2, modifiers);
    mouse(d, QEvent::MouseMove, to, modifiers);
    mouse(d, QEvent::MouseButtonRelease, to, modifiers);
}

void TestSurfaceEditing::key(Designmode& d, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(d.canvas(), &event);
}

QRect TestSurfaceEditing::stored(qint32 key) const
{
    const ItemRecord r = *m_fixture->item(m_scene, key);
    return QRect(*r.itmLeft, *r.itmTop, *r.itmWidth, *r.itmHeight);
}

void TestSurfaceEditing::clicksSelect()
{
    auto d = openScene();
    QVERIFY(d);
    using Keys = QList<qint32>;
    const QPointF one(20, 30), two(110, 110), label(25, 225);
    auto click = [&](const QPointF& at, Qt::KeyboardModifiers modifiers = {}) {
        mouse(*d, QEvent::MouseButtonPress, at, modifiers);
        mouse(*d, QEvent::MouseButtonRelease, at, modifiers);
    };
    click(one);
    QCOMPARE(selected(*d), Keys{1});
    // The frame lies around the element, with its handles.
    QCOMPARE(d->canvas()->overlay().frames, QList<QRect>{QRect(10, 20, 50, 50)});
    const QImage shot = d->canvas()->grab().toImage();
    QCOMPARE(shot.pixelColor(62, 72), QColor(Qt::white)); // inside the bottom-right handle
    click(two, Qt::ShiftModifier);
    click(label, Qt::ControlModifier);
    QCOMPARE(selected(*d), (Keys{1, 2, 4}));
    click(two, Qt::ControlModifier);
    QCOMPARE(selected(*d), (Keys{1, 4}));
    // A plain click on one of several picks it alone; nothing moved.
    click(label);
    QCOMPARE(selected(*d), Keys{4});
    QCOMPARE(undoStack(*d)->count(), 0);
    // A plain click on another item selects that one.
    click(one);
    QCOMPARE(selected(*d), Keys{1});

    key(*d, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selected(*d), (Keys{1, 2, 3, 4}));
    QCOMPARE(d->canvas()->overlay().frames.size(), 4);
    key(*d, Qt::Key_Escape);
    QVERIFY(selected(*d).isEmpty());
    QVERIFY(d->canvas()->overlay().isEmpty());

    // A press on the background clears the selection (and moves the window, as before).
    click(one);
    click(QPointF(300, 250));
    QVERIFY(selected(*d).isEmpty());

    // A deleted item leaves the selection.
    key(*d, Qt::Key_A, Qt::ControlModifier);
    QVERIFY_OK(d->document()->deleteItems({ItemKey(2)}));
    QCOMPARE(selected(*d), (Keys{1, 3, 4}));
}

void TestSurfaceEditing::rubberBand()
{
    auto d = openScene();
    QVERIFY(d);
    using Keys = QList<qint32>;
    // From the empty corner over part of hotspot 1 and part of the label: what it touches counts.
    const QPointF from(2, 150), to(30, 60);
    mouse(*d, QEvent::MouseButtonPress, from, Qt::ShiftModifier);
    mouse(*d, QEvent::MouseMove, QPointF(30, 225), Qt::ShiftModifier);
    QCOMPARE(d->canvas()->overlay().band, std::optional<QRect>(QRect(2, 150, 29, 76)));
    mouse(*d, QEvent::MouseMove, to, Qt::ShiftModifier);
    mouse(*d, QEvent::MouseButtonRelease, to, Qt::ShiftModifier);
    QCOMPARE(selected(*d), Keys{1});
    QVERIFY(!d->canvas()->overlay().band);
    QCOMPARE(d->pos(), QPoint(-Designmode::kBorderPixels, -Designmode::kBorderPixels)); // the window stayed

    drag(*d, QPointF(90, 2), QPointF(230, 120), Qt::ShiftModifier);
    QCOMPARE(selected(*d), (Keys{2, 3}));
    // With Ctrl too, the band adds to the selection.
    drag(*d, QPointF(5, 290), QPointF(40, 210), Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(selected(*d), (Keys{2, 3, 4}));
    // Over nothing, it selects nothing.
    drag(*d, QPointF(300, 200), QPointF(390, 290), Qt::ShiftModifier);
    QVERIFY(selected(*d).isEmpty());
}

void TestSurfaceEditing::handleResizesOneItem()
{
    auto d = openScene();
    QVERIFY(d);
    // The picture at (200, 30), 20 x 20: its bottom-right handle, dragged 25 right and 15 down.
    select(*d, {3});
    // Over a handle, the pointer shows what it drags.
    QMouseEvent hover(QEvent::MouseMove, QPointF(222, 52), d->canvas()->mapToGlobal(QPointF(222, 52)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(d->canvas(), &hover);
    QCOMPARE(d->cursor().shape(), Qt::SizeFDiagCursor);
    drag(*d, QPointF(220, 50), QPointF(245, 65), Qt::AltModifier);
    QCOMPARE(itemTwips(*d, 3), std::optional<QRectF>(QRectF(3000, 450, 675, 525)));
    QCOMPARE(stored(3), QRect(3000, 450, 675, 525));
    QCOMPARE(d->canvas()->overlay().frames, QList<QRect>{QRect(200, 30, 45, 35)});
    // The picture is not stretched: past its 20 pixels the background shows.
    const QImage shot = d->canvas()->grab().toImage();
    QCOMPARE(shot.pixelColor(210, 40), QColor(Qt::red));
    QVERIFY(shot.pixelColor(235, 55) != QColor(Qt::red));

    // The top-left handle moves only the left and top edges, and never turns the item inside out.
    drag(*d, QPointF(197, 27), QPointF(297, 97), Qt::AltModifier);
    QCOMPARE(itemTwips(*d, 3), std::optional<QRectF>(QRectF(3660, 960, 15, 15)));
    QCOMPARE(undoStack(*d)->count(), 2);
    undoStack(*d)->undo();
    undoStack(*d)->undo();
    QCOMPARE(stored(3), QRect(3000, 450, 300, 300));
    QCOMPARE(itemTwips(*d, 3), std::optional<QRectF>(QRectF(3000, 450, 300, 300)));

    // The right handle of the label (20 px + 2200 twips wide) dragged 107 px left: only its right
    // edge moves, and the caption wraps within the narrower box the canvas now gives it.
    select(*d, {4});
    const QRect label = d->surface()->element(Family::objlabel, 1)->geometry();
    drag(*d, QPointF(label.right() + 1, label.center().y()), QPointF(label.right() + 1 - 107, label.center().y()),
         Qt::AltModifier);
    QCOMPARE(stored(4), QRect(300, 3300, 2200 - 107 * 15, 255));
    QCOMPARE(d->surface()->element(Family::objlabel, 1)->geometry(), QRect(20, 220, 40, 17));
}

void TestSurfaceEditing::dragMovesTheSelection()
{
    auto d = openScene();
    QVERIFY(d);
    select(*d, {1, 2, 4});
    // Dragging one selected item, 30 pixels right and 15 down, moves all three.
    drag(*d, QPointF(110, 110), QPointF(140, 125), Qt::AltModifier);
    QCOMPARE(stored(1), QRect(600, 525, 750, 750));
    QCOMPARE(stored(2), QRect(1950, 1725, 750, 750));
    QCOMPARE(stored(4), QRect(750, 3525, 2200, 255));
    QCOMPARE(stored(3), QRect(3000, 450, 300, 300)); // not selected
    QCOMPARE(selected(*d), (QList<qint32>{1, 2, 4}));
    QCOMPARE(undoStack(*d)->count(), 1);
    undoStack(*d)->undo();
    QCOMPARE(stored(1), QRect(150, 300, 750, 750));
    QCOMPARE(stored(2), QRect(1500, 1500, 750, 750));
    QCOMPARE(itemTwips(*d, 4), std::optional<QRectF>(QRectF(300, 3300, 2200, 255)));
    undoStack(*d)->redo();
    QCOMPARE(stored(4), QRect(750, 3525, 2200, 255));

    // Dragging an item outside the selection moves it alone and selects it.
    drag(*d, QPointF(205, 35), QPointF(215, 35), Qt::AltModifier);
    QCOMPARE(stored(3), QRect(3150, 450, 300, 300));
    QCOMPARE(stored(2), QRect(1950, 1725, 750, 750));
    QCOMPARE(selected(*d), QList<qint32>{3});

    // Released outside the window: nothing moves and nothing is written.
    drag(*d, QPointF(215, 35), QPointF(500, 35), Qt::AltModifier);
    QCOMPARE(stored(3), QRect(3150, 450, 300, 300));
    QCOMPARE(undoStack(*d)->count(), 2);

    // Escape calls a drag off, and a handle resize shown so far with it; the selection stays.
    mouse(*d, QEvent::MouseButtonPress, QPointF(215, 35), Qt::AltModifier);
    mouse(*d, QEvent::MouseMove, QPointF(260, 80), Qt::AltModifier);
    key(*d, Qt::Key_Escape);
    QVERIFY(!d->canvas()->dragOutline());
    mouse(*d, QEvent::MouseButtonRelease, QPointF(260, 80), Qt::AltModifier);
    mouse(*d, QEvent::MouseButtonPress, QPointF(232, 52), Qt::AltModifier); // its bottom-right handle
    mouse(*d, QEvent::MouseMove, QPointF(260, 80), Qt::AltModifier);
    QVERIFY(d->surface()->twipsGeometry(Family::objimage, 3).width() > 300); // shown, not yet written
    key(*d, Qt::Key_Escape);
    mouse(*d, QEvent::MouseButtonRelease, QPointF(260, 80), Qt::AltModifier);
    QCOMPARE(d->surface()->twipsGeometry(Family::objimage, 3), QRectF(3150, 450, 300, 300));
    QCOMPARE(itemTwips(*d, 3), std::optional<QRectF>(QRectF(3150, 450, 300, 300)));
    QCOMPARE(stored(3), QRect(3150, 450, 300, 300));
    QCOMPARE(undoStack(*d)->count(), 2);
    QCOMPARE(selected(*d), QList<qint32>{3});
}

void TestSurfaceEditing::dragSnapsToANeighbour_data()
{
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QRect>("written");
    // Hotspot 1 grabbed at (20, 30), 10 px inside it; hotspot 2's left edge is at 100 px.
    QTest::newRow("3 px short of the left edges")
        << QPointF(107, 67) << Qt::KeyboardModifiers() << QRect(1500, 855, 750, 750);
    QTest::newRow("Alt: no snap") << QPointF(107, 67) << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << QRect(1455, 855, 750, 750);
    QTest::newRow("too far to snap") << QPointF(70, 67) << Qt::KeyboardModifiers() << QRect(900, 855, 750, 750);
}

void TestSurfaceEditing::dragSnapsToANeighbour()
{
    QFETCH(QPointF, to);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QRect, written);
    auto d = openScene();
    QVERIFY(d);
    mouse(*d, QEvent::MouseButtonPress, QPointF(20, 30), modifiers);
    mouse(*d, QEvent::MouseMove, to, modifiers);
    // While the snap holds, its guide shows and the outline sits where the drop will put the item.
    const bool snaps = written.left() == 1500;
    QCOMPARE(!d->canvas()->overlay().guides.isEmpty(), snaps);
    QCOMPARE(d->canvas()->dragOutline()->topLeft(), written.topLeft() / 15);
    mouse(*d, QEvent::MouseButtonRelease, to, modifiers);
    QCOMPARE(stored(1), written);
    QVERIFY(d->canvas()->overlay().guides.isEmpty());
}

void TestSurfaceEditing::arrowKeysMoveTheSelection()
{
    auto d = openScene();
    QVERIFY(d);
    key(*d, Qt::Key_Right); // nothing selected: nothing moves
    QCOMPARE(undoStack(*d)->count(), 0);

    select(*d, {1, 4});
    key(*d, Qt::Key_Right);
    key(*d, Qt::Key_Right, {}, true);
    key(*d, Qt::Key_Down, {}, true);
    // Written at once, each press.
    QCOMPARE(stored(1), QRect(180, 315, 750, 750));
    QCOMPARE(stored(4), QRect(330, 3315, 2200, 255));
    // A held key's repeats are one step with its press.
    QCOMPARE(undoStack(*d)->count(), 1);
    key(*d, Qt::Key_Up, Qt::ShiftModifier);
    key(*d, Qt::Key_Left, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(stored(1), QRect(30, 165, 750, 750));
    QCOMPARE(undoStack(*d)->count(), 3);
    undoStack(*d)->undo();
    undoStack(*d)->undo();
    QCOMPARE(stored(1), QRect(180, 315, 750, 750));
    undoStack(*d)->undo();
    QCOMPARE(stored(1), QRect(150, 300, 750, 750));
    QCOMPARE(stored(4), QRect(300, 3300, 2200, 255));
    QCOMPARE(d->surface()->element(Family::objimage, 1)->geometry(), QRect(10, 20, 50, 50));

    // A move the file cannot hold is refused with a message, and nothing is written.
    d->document()->adoptRect(ItemKey(1), QRectF(2147483640, 300, 750, 750));
    key(*d, Qt::Key_Right);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QCOMPARE(stored(4), QRect(300, 3300, 2200, 255));
}

void TestSurfaceEditing::deleteKeyAsksOnceForAll()
{
    auto d = openScene();
    QVERIFY(d);
    select(*d, {2, 3});
    MessageBox::queueAnswer(MsgAnswer::Cancel);
    key(*d, Qt::Key_Delete);
    QList<MessageBox::Record> asked = MessageBox::takeRecords();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, u"Are you sure you wish to delete this object?"_s);
    QCOMPARE(asked[0].title, u"Delete object?"_s);
    QVERIFY(m_fixture->item(m_scene, 2) && m_fixture->item(m_scene, 3));

    key(*d, Qt::Key_Delete);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QVERIFY(!m_fixture->item(m_scene, 2));
    QVERIFY(!m_fixture->item(m_scene, 3));
    QVERIFY(!itemTwips(*d, 2) && !itemTwips(*d, 3));
    QVERIFY(selected(*d).isEmpty());
    QCOMPARE(undoStack(*d)->count(), 1);

    // A row that went meanwhile: the internal-error message, and nothing is deleted.
    select(*d, {1, 4});
    QVERIFY(m_fixture->open(m_scene)->deleteItem(4));
    key(*d, Qt::Key_Delete);
    asked = MessageBox::takeRecords();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].text, u"Internal Error: Key 4 not found..."_s);
    QVERIFY(m_fixture->item(m_scene, 1));
    QVERIFY(itemTwips(*d, 1));
}

void TestSurfaceEditing::enterOpensPropertiesForOneItem()
{
    auto d = openScene();
    QVERIFY(d);
    auto& requests = m_test->dialogs().requests;
    select(*d, {1, 4});
    key(*d, Qt::Key_Return);
    QVERIFY(requests.isEmpty());
    select(*d, {4});
    key(*d, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].mode, std::optional<ItemDialogMode>(ItemDialogMode::edit(ItemKey(4))));
    QCOMPARE(m_test->context().CurrentKey, ItemKey(4));
}

QTEST_MAIN(TestSurfaceEditing)
#include "tst_surfaceediting.moc"
