// Dragging elements, moving the window, the two context menus and their commands.

#include "about/frmAbout.h"
#include "editor/DesignSurface.h"
#include "editor/Designmode.h"
#include "editor/DropPlacement.h"
#include "editor/EditorApp.h"
#include "editor/ElementMoveGesture.h"
#include "editor/ItemDialogMode.h"
#include "editor/Resizetool.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace zem;

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dropArithmetic_data();
    void dropArithmetic();
    void dropHandlers();
    void dragWithTheMouse();
    void dropKeepsFractionsOfAPixel();
    void dragOntoAnotherElement();
    void releaseOutsideMovesNothing();
    void backgroundMovesWindow();
    void rightClickMenus();
    void otherButtonsDoNothing();
    void dialogCommands();
    void dialogCommandsShowWhatWasSaved();
    void resizeCommand();
    void aboutCommand();
    void deleteCancelled();
    void deleteRemovesRowAtOnce();
    void deleteMissingRow();
    void exitWritesLayoutAndEnds();

private:
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    // Three hotspots (keys 1, 2, 3) and a label (key 4).
    std::unique_ptr<Designmode> openScene();
    static QStringList captions(QMenu* menu);
    // Where an element of the objimage family is, in twips.
    static QRectF image(const Designmode& d, qint16 index)
    {
        return d.surface()->twipsGeometry(Family::objimage, index);
    }
    // An item moved to topLeft, its size kept, as a drag before would have left it.
    static void place(Designmode& d, qint32 key, const QPointF& topLeft)
    {
        QRectF rect = *d.document()->rect(ItemKey(key));
        rect.moveTo(topLeft);
        QVERIFY_OK(d.document()->setRects({{ItemKey(key), rect}}));
    }
    static std::optional<ItemKey> dragged(const Designmode& d)
    {
        return d.moveGesture() ? std::optional<ItemKey>(d.moveGesture()->source()) : std::nullopt;
    }
    // A mouse event on the canvas at a canvas position, which may lie between pixels.
    static void sendMouse(Designmode& d, QEvent::Type type, Qt::MouseButton button, const QPointF& at,
                          Qt::KeyboardModifiers modifiers = {});

    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
};

void TestPlacement::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    GlobalRecord global;
    global.newKey = 9;
    m_fixture->setGlobal(m_scene, global, {GlobalField::NewKey});
    m_fixture->addItem(m_scene, hotspotItem(1, 150, 300, 750, 750));   // pixels 10, 20, 50 x 50
    m_fixture->addItem(m_scene, hotspotItem(2, 1500, 1500, 750, 750)); // pixels 100, 100
    m_fixture->addItem(m_scene, hotspotItem(3, 3000, 300, 300, 300));
    m_fixture->addItem(m_scene, textItem(4, 300, 3000, u"Label"_s));
}

void TestPlacement::cleanup()
{
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

std::unique_ptr<Designmode> TestPlacement::openScene()
{
    return m_test->openDesignWindow(m_scene);
}

QStringList TestPlacement::captions(QMenu* menu)
{
    QStringList result;
    for (const QAction* a : menu->actions()) {
        if (a->isVisible())
            result << (a->isSeparator() ? u"-"_s : a->text());
    }
    return result;
}

void TestPlacement::sendMouse(Designmode& d, QEvent::Type type, Qt::MouseButton button, const QPointF& at,
                              Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, d.canvas()->mapToGlobal(at), button, held, modifiers);
    QApplication::sendEvent(d.canvas(), &event);
}

void TestPlacement::dropArithmetic_data()
{
    QTest::addColumn<QPointF>("grab");
    QTest::addColumn<QPointF>("drop");
    QTest::addColumn<QPointF>("target");
    QTest::addColumn<QPointF>("corner");
    QTest::newRow("grabbed at 30,45") << QPointF(30, 45) << QPointF(1000, 2000) << QPointF(500, 700)
                                      << QPointF(970, 1955);
    QTest::newRow("negative") << QPointF(300, 450) << QPointF(100, 15) << QPointF(-60, 0) << QPointF(-200, -435);
    QTest::newRow("fractions") << QPointF(7.5, 0.25) << QPointF(1000.5, 20) << QPointF(1000, 0) << QPointF(993, 19.75);
}

void TestPlacement::dropArithmetic()
{
    QFETCH(QPointF, grab);
    QFETCH(QPointF, drop);
    QFETCH(QPointF, target);
    QFETCH(QPointF, corner);
    QCOMPARE(dropOnBackground(drop, grab), corner);
    // The same point seen from an element under it gives the same corner.
    QCOMPARE(dropOnElement(target, drop - target, grab), corner);
}

void TestPlacement::dropHandlers()
{
    auto d = openScene();
    QVERIFY(d);
    const ItemKey one(1);

    d->objimage_MouseDown(1, 1, 0, 30, 45);
    QCOMPARE(d->moveGesture()->grab(), QPointF(30, 45));
    QCOMPARE(dragged(*d), one);
    d->Form_DragDrop(one, 1000, 2000);
    QCOMPARE(image(*d, 1), QRectF(970, 1955, 750, 750));
    // The canvas shows it rounded to pixels, as the runtime would.
    QCOMPARE(d->surface()->element(Family::objimage, 1)->geometry(), QRect(65, 130, 50, 50));

    // Onto another element, at (1000, 2000) on the background: 1500 + (-500) - 30 ...
    d->objimage_DragDrop(2, one, 1000 - 1500, 2000 - 1500);
    QCOMPARE(image(*d, 1).topLeft(), QPointF(970, 1955));
    // Onto itself: moved by the distance the pointer travelled.
    d->objimage_DragDrop(1, one, 30 + 90, 45 - 60);
    QCOMPARE(image(*d, 1).topLeft(), QPointF(1060, 1895));
    // Near the left edge: negative, and kept.
    d->Form_DragDrop(one, 10, 20);
    QCOMPARE(image(*d, 1).topLeft(), QPointF(-20, -25));
    QCOMPARE(image(*d, 2).topLeft(), QPointF(1500, 1500));
}

void TestPlacement::dragWithTheMouse()
{
    auto d = openScene();
    QVERIFY(d);
    const CanvasElement* one = d->surface()->element(Family::objimage, 1);
    QCOMPARE(one->geometry(), QRect(10, 20, 50, 50));

    // Grabbed 2, 3 pixels inside: 30, 45 twips. Dropped at pixel 67, 134 = 1005, 2010 twips.
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, QPoint(12, 23));
    QCOMPARE(d->moveGesture()->grab(), QPointF(30, 45));
    QCOMPARE(dragged(*d), ItemKey(1));
    QVERIFY(!d->canvas()->dragOutline());
    // Alt held: the plain drag, which snaps to nothing.
    sendMouse(*d, QEvent::MouseMove, Qt::LeftButton, QPointF(67, 134), Qt::AltModifier);
    // An outline of the element's size follows the pointer; the element waits for the drop.
    QCOMPARE(d->canvas()->dragOutline(), std::optional<QRect>(QRect(65, 131, 50, 50)));
    QCOMPARE(one->geometry(), QRect(10, 20, 50, 50));
    // Drawn above every element, as the canvas draws it.
    const QImage shot = d->canvas()->grab().toImage();
    QCOMPARE(shot.pixelColor(66, 140), QColor(Qt::black));

    sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(67, 134), Qt::AltModifier);
    QCOMPARE(image(*d, 1), QRectF(975, 1965, 750, 750));
    QCOMPARE(one->geometry(), QRect(65, 131, 50, 50));
    QVERIFY(!d->canvas()->dragOutline());
    QVERIFY(!d->moveGesture());
    QVERIFY(!d->menus()->oc()->isVisible());
}

void TestPlacement::dropKeepsFractionsOfAPixel()
{
    // A scaled screen reports the pointer between pixels; (1000, 2000) twips is such a point.
    auto d = openScene();
    QVERIFY(d);
    place(*d, 2, QPointF(900, 1800)); // now under (1000, 2000)
    const QPointF drop(1000 / 15.0, 2000 / 15.0);
    for (const bool under : {false, true}) {
        d->canvas()->setElementVisible(int(Family::objimage), 2, under);
        place(*d, 1, QPointF(150, 300));
        sendMouse(*d, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(12, 23));
        sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, drop);
        QCOMPARE(image(*d, 1), QRectF(970, 1955, 750, 750));
    }
    // Grabbed between pixels of an element that is itself between pixels: relative to its twips.
    place(*d, 1, QPointF(157, 300)); // shown at pixel 10
    sendMouse(*d, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(12.5, 23));
    QCOMPARE(d->moveGesture()->grab().x(), 187.5 - 157);
    sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(12.5, 23));
    QCOMPARE(image(*d, 1).topLeft(), QPointF(157, 300));
}

void TestPlacement::dragOntoAnotherElement()
{
    auto d = openScene();
    QVERIFY(d);
    // Pixel 110, 120 lies on hotspot 2 (100, 100, 50 x 50); the corner goes where the pointer says.
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, QPoint(12, 23));
    QTest::mouseMove(d->canvas(), QPoint(110, 120));
    QTest::mouseRelease(d->canvas(), Qt::LeftButton, {}, QPoint(110, 120));
    QCOMPARE(image(*d, 1).topLeft(), QPointF(1650 - 30, 1800 - 45));

    // A label dragged onto itself moves by the distance travelled.
    const QRect label = d->surface()->element(Family::objlabel, 1)->geometry();
    const QPointF before = d->surface()->twipsGeometry(Family::objlabel, 1).topLeft();
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, label.topLeft() + QPoint(5, 5));
    sendMouse(*d, QEvent::MouseMove, Qt::LeftButton, label.topLeft() + QPoint(9, 7), Qt::AltModifier);
    sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, label.topLeft() + QPoint(9, 7), Qt::AltModifier);
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 1).topLeft(), before + QPointF(60, 30));

    // A double-click's second press starts a drag as the first did.
    place(*d, 1, QPointF(150, 300));
    sendMouse(*d, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(12, 23));
    sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(12, 23));
    sendMouse(*d, QEvent::MouseButtonDblClick, Qt::LeftButton, QPointF(12, 23));
    QCOMPARE(dragged(*d), ItemKey(1));
    sendMouse(*d, QEvent::MouseMove, Qt::LeftButton, QPointF(52, 23));
    QCOMPARE(d->canvas()->dragOutline(), std::optional<QRect>(QRect(50, 20, 50, 50)));
    sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(52, 23));
    QCOMPARE(image(*d, 1).topLeft(), QPointF(150 + 600, 300));
    // What assistive technology asks of an element (its default action) starts nothing.
    d->canvas()->activateElement(d->surface()->element(Family::objimage, 1)->id());
    QVERIFY(!d->moveGesture());

    // A hidden state element is no drop target: the drop goes to what shows there.
    QVERIFY(d->surface()->createElement(Family::objhimage, 2));
    d->surface()->setTwipsGeometry(Family::objhimage, 2, QRectF(0, 0, 6000, 6000));
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, QPoint(110, 120));
    sendMouse(*d, QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(200, 200), Qt::AltModifier);
    QCOMPARE(image(*d, 2).topLeft(), QPointF(1500 + 90 * 15, 1500 + 80 * 15));
}

void TestPlacement::releaseOutsideMovesNothing()
{
    auto d = openScene();
    QVERIFY(d);
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, QPoint(12, 23));
    QTest::mouseMove(d->canvas(), QPoint(-40, 30));
    QTest::mouseRelease(d->canvas(), Qt::LeftButton, {}, QPoint(-40, 30));
    QCOMPARE(image(*d, 1), QRectF(150, 300, 750, 750));
    QVERIFY(!d->moveGesture());
    QVERIFY(!d->canvas()->dragOutline());
    // On the sizing border is outside the client area too.
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, QPoint(12, 23));
    QTest::mouseRelease(d->canvas(), Qt::LeftButton, {}, QPoint(-2, 30));
    QCOMPARE(image(*d, 1), QRectF(150, 300, 750, 750));
}

void TestPlacement::backgroundMovesWindow()
{
    auto d = openScene();
    QVERIFY(d);
    const QPoint start = d->pos();
    // No window manager here: the window follows the pointer itself.
    const QPoint pointer = d->canvas()->mapToGlobal(QPoint(230, 210));
    QTest::mousePress(d->canvas(), Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(d->canvas(), QPoint(230, 210));
    // Released where the pointer is now, over the window that moved with it.
    QTest::mouseRelease(d->canvas(), Qt::LeftButton, {}, d->canvas()->mapFromGlobal(pointer));
    QCOMPARE(d->pos(), start + QPoint(30, 10));
    // The scene's rectangle is the client area's, the border inside the window's corner.
    QCOMPARE(d->sceneTwips().topLeft(), QPointF(450 + 60, 150 + 60));
    // The border's sizing pointer does not stay once the pointer is over the canvas.
    QTest::mouseMove(d.get(), QPoint(1, 100));
    QCOMPARE(d->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(d->canvas(), QPoint(5, 100));
    QCOMPARE(d->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!d->menus()->mnupopup()->isVisible());
}

void TestPlacement::rightClickMenus()
{
    auto d = openScene();
    QVERIFY(d);
    QCOMPARE(captions(d->menus()->mnupopup()), (QStringList{u"Scene Properties..."_s, u"Add new Object..."_s, u"-"_s,
                                                            u"About..."_s, u"Exit"_s, u"-"_s, u"Undo"_s, u"Redo"_s}));
    QCOMPARE(captions(d->menus()->oc()), (QStringList{u"Resize Object..."_s, u"Properties..."_s, u"-"_s,
                                                      u"Delete this Object"_s, u"-"_s, u"Exit"_s}));

    QTest::mouseClick(d->canvas(), Qt::RightButton, {}, QPoint(40, 100));
    QCOMPARE(context().NewItemX, 600.0f);
    QCOMPARE(context().NewItemY, 1500.0f);
    QTRY_VERIFY(d->menus()->mnupopup()->isVisible());
    d->menus()->mnupopup()->hide();

    // On a label and on a picture element alike.
    for (const Family family : {Family::objlabel, Family::objimage}) {
        const qint16 index = family == Family::objlabel ? 1 : 2;
        const CanvasElement* e = d->surface()->element(family, index);
        QTest::mouseClick(d->canvas(), Qt::RightButton, {}, e->pos() + QPoint(5, 5));
        QCOMPARE(context().CurrentKey, ItemKey(family == Family::objlabel ? 4 : 2));
        QTRY_VERIFY(d->menus()->oc()->isVisible());
        d->menus()->oc()->hide();
    }
    QCOMPARE(context().NewItemX, 600.0f); // the background's spot is kept
    QCOMPARE(image(*d, 2).topLeft(), QPointF(1500, 1500));
}

void TestPlacement::otherButtonsDoNothing()
{
    auto d = openScene();
    QVERIFY(d);
    const QPoint start = d->pos();
    d->Form_MouseDown(2, 0, 300, 300);
    d->Form_MouseUp(1, 0, 300, 300);
    d->objimage_MouseDown(1, 2, 0, 30, 45);
    d->objimage_MouseUp(1, 1, 0, 30, 45);
    QCOMPARE(d->pos(), start);
    QVERIFY(!d->moveGesture());
    QVERIFY(!d->menus()->mnupopup()->isVisible());
    QVERIFY(!d->menus()->oc()->isVisible());
    QVERIFY(!context().CurrentKey);
}

void TestPlacement::dialogCommands()
{
    using Dialog = RecordingPropertyDialogs::Dialog;
    auto d = openScene();
    QVERIFY(d);
    menuhost* m = d->menus();
    const QList<RecordingPropertyDialogs::Request>& asked = m_test->dialogs().requests;
    context().DialogReady = true;
    m->mnusceneprops_Click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].dialog, Dialog::Sceneprops);
    QCOMPARE(asked[0].owner, d.get());
    QCOMPARE(context().DialogReady, false);

    // Adding goes where the background was right-clicked.
    context().DialogReady = true;
    context().CurrentKey = ItemKey(3);
    context().NewItemX = 600;
    context().NewItemY = 1500;
    m->mnuaddnew_Click();
    QVERIFY(!context().CurrentKey);        // a new item is being added
    QCOMPARE(context().DialogReady, true); // adding leaves it as it was
    QCOMPARE(asked[1].dialog, Dialog::itmprop);
    QCOMPARE(asked[1].mode, ItemDialogMode::add(600, 1500));

    // Editing takes the item the element menu was opened on.
    context().CurrentKey = ItemKey(2);
    m->objprops_Click();
    QCOMPARE(context().DialogReady, false);
    QCOMPARE(context().CurrentKey, ItemKey(2));
    QCOMPARE(asked[2].dialog, Dialog::itmprop);
    QCOMPARE(asked[2].mode, ItemDialogMode::edit(ItemKey(2)));
    QCOMPARE(asked.size(), 3);

    // Picking an entry runs the same command once the menu has closed.
    m->mnusceneprops()->trigger();
    QTRY_COMPARE(asked.size(), 4);
    QCOMPARE(asked.last().dialog, Dialog::Sceneprops);
}

void TestPlacement::dialogCommandsShowWhatWasSaved()
{
    auto d = openScene();
    QVERIFY(d);
    menuhost* m = d->menus();
    RecordingPropertyDialogs& dialogs = m_test->dialogs();

    // Each dialog's Save writes through the document, which shows it.
    SavedScene scene;
    scene.row.bgColor = u"255"_s;
    scene.written = {GlobalField::BGColor};
    dialogs.whileOpen = [&] { QVERIFY_OK(d->document()->writeGlobal(scene)); };
    dialogs.nextScene = scene;
    m->mnusceneprops_Click();
    QCOMPARE(d->surface()->backgroundColour(), QColor(255, 0, 0));

    SavedItem added;
    added.type = ItemType::Text;
    added.row = textItem(0, 450, 600, u"Added"_s);
    added.written = {ItemField::ItmType, ItemField::ItmString, ItemField::ItmLeft,
                     ItemField::ItmTop,  ItemField::ItmWidth,  ItemField::ItmHeight};
    dialogs.whileOpen = [&] {
        QVERIFY_OK(d->document()->addItem(added));
        dialogs.nextItem = added;
    };
    context().NewItemX = 450;
    context().NewItemY = 600;
    m->mnuaddnew_Click();
    const CanvasElement* label = d->surface()->element(Family::objlabel, 2);
    QVERIFY(label);
    QVERIFY(label->isVisible());
    QCOMPARE(label->tag(), u"9"_s);
    QCOMPARE(label->text(), u"Added"_s);
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 2), QRectF(450, 600, 2200, 255));

    SavedItem changed;
    changed.type = ItemType::Text;
    changed.row.key = 9;
    changed.row.itmString = u"Changed"_s;
    changed.written = {ItemField::ItmType, ItemField::ItmString};
    dialogs.whileOpen = [&] { QVERIFY_OK(d->document()->writeItem(changed)); };
    dialogs.nextItem = changed;
    context().CurrentKey = ItemKey(9);
    m->objprops_Click();
    QCOMPARE(label->text(), u"Changed"_s);
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 2), QRectF(450, 600, 2200, 255));

    // Nothing saved: nothing shown.
    dialogs.whileOpen = nullptr;
    m->mnuaddnew_Click();
    QCOMPARE(d->surface()->indices(Family::objlabel), (QList<qint16>{1, 2}));
}

void TestPlacement::resizeCommand()
{
    auto d = openScene();
    QVERIFY(d);
    context().CurrentKey = ItemKey(3);
    QString seen;
    QTimer::singleShot(0, this, [&seen] {
        auto* tool = qobject_cast<Resizetool*>(QApplication::activeModalWidget());
        if (!tool)
            return;
        seen = tool->windowTitle() + u'|' + tool->Text1(0)->text() + u'|' + tool->Text1(1)->text();
        tool->Text1(0)->setText(u"450"_s);
        tool->Command1_Click();
        tool->close();
    });
    d->menus()->mnuSize_Click();
    QCOMPARE(seen, u"Resize Object|300|300"_s);
    QCOMPARE(image(*d, 3), QRectF(3000, 300, 300, 450));
    QCOMPARE(d->surface()->element(Family::objimage, 3)->geometry(), QRect(200, 20, 20, 30));
}

void TestPlacement::aboutCommand()
{
    // The program's own title and version, as main() sets them up.
    setUpEditorApplication(*qApp);
    auto d = openScene();
    QVERIFY(d);
    QString seen;
    QTimer::singleShot(0, this, [&seen] {
        if (auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget())) {
            seen = about->windowTitle() + u'|' + about->findChild<QLabel*>(u"lblVersion"_s)->text();
            if (about->variant().product != AboutVariant::Product::Editor)
                seen += u" (not the editor's)"_s;
            about->close();
        }
    });
    d->menus()->mnuAbout_Click(); // modal: returns once the box is closed
    QCOMPARE(seen, u"About ZEM Desktop Scene Editor|Version 1.0.11"_s);
}

void TestPlacement::deleteCancelled()
{
    auto d = openScene();
    QVERIFY(d);
    context().CurrentKey = ItemKey(2);
    MessageBox::queueAnswer(MsgAnswer::Cancel);
    d->menus()->objDelete_Click();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Are you sure you wish to delete this object?"_s);
    QCOMPARE(boxes[0].title, u"Delete object?"_s);
    QCOMPARE(boxes[0].buttons, MsgButtons::OkCancel);
    QVERIFY(d->surface()->element(Family::objimage, 2));
    QVERIFY(m_fixture->item(m_scene, 2));
}

void TestPlacement::deleteRemovesRowAtOnce()
{
    auto d = openScene();
    QVERIFY(d);
    // Through the menu, as the user does it.
    QTest::mouseClick(d->canvas(), Qt::RightButton, {}, QPoint(105, 105));
    QTRY_VERIFY(d->menus()->oc()->isVisible());
    d->menus()->oc()->hide();
    MessageBox::queueAnswer(MsgAnswer::Ok);
    d->menus()->objDelete()->trigger();
    QTRY_VERIFY(!d->surface()->element(Family::objimage, 2));
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QVERIFY(!m_fixture->item(m_scene, 2)); // gone from the file before anything closes
    QVERIFY(m_fixture->item(m_scene, 1));
    QCOMPARE(d->surface()->indices(Family::objimage), (QList<qint16>{1, 3}));
    // Gone from the canvas: nothing there takes the pointer.
    QCOMPARE(d->canvas()->elementAt(QPoint(105, 105)), nullptr);
    // The freed index stays free: the next element gets 4.
    QCOMPARE(d->document()->imageCount(), qint16(3));

    // A label goes from its own family.
    context().CurrentKey = ItemKey(4);
    d->menus()->objDelete_Click();
    QVERIFY(d->surface()->indices(Family::objlabel).isEmpty());
    QVERIFY(!m_fixture->item(m_scene, 4));
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

void TestPlacement::deleteMissingRow()
{
    auto d = openScene();
    QVERIFY(d);
    QVERIFY(m_fixture->open(m_scene)->deleteItem(3));
    context().CurrentKey = ItemKey(3);
    d->menus()->objDelete_Click();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[1].text, u"Internal Error: Key 3 not found..."_s);
    QCOMPARE(boxes[1].title, u"ZEM Desktop Scene Editor"_s);
    QCOMPARE(boxes[1].buttons, MsgButtons::Ok);
    QVERIFY(d->surface()->element(Family::objimage, 3)); // nothing changes
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

void TestPlacement::exitWritesLayoutAndEnds()
{
    for (const bool fromElementMenu : {false, true}) {
        EditorTestEnvironment::setUp();
        auto d = openScene();
        QVERIFY(d);
        d->Form_DragDrop(ItemKey(1), 600, 900);
        if (fromElementMenu)
            d->menus()->mnuExit2_Click();
        else
            d->menus()->mnuExit_Click();
        QVERIFY(!d->isVisible());
        QCOMPARE(EditorTestEnvironment::endCalls().value(0, -1), 0);
        QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, qint16(600));
        // The window was not placed by the user: its rectangle is not written.
        QCOMPARE(m_fixture->global(m_scene).sceneWidth, std::nullopt);
    }
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
