// Undo steps of the design surface: each writes the scene file at once, as do its undo and redo.

#include "editor/DesignSurface.h"
#include "editor/Designmode.h"
#include "editor/EditCommands.h"
#include "editor/Resizetool.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"
#include "editor/SceneDocument.h"
#include "editor/menuhost.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/ColourText.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Every field of a row, Nulls included, for comparing whole rows.
QVariantList fieldsOf(const ItemRecord& r)
{
    // A Null field becomes an invalid QVariant, which differs from a stored 0 or an empty text, so
    // a field lost to Null shows up when two rows are compared.
    auto v = [](const auto& field) { return field ? QVariant::fromValue(*field) : QVariant(); };
    // The order matters to the callers: the key and the four geometry fields take places 0 to 4,
    // so mid(5) of the list is the row without its key and place. A field put in among these five
    // would shift that cut.
    return {r.key,
            v(r.itmTop),
            v(r.itmLeft),
            v(r.itmWidth),
            v(r.itmHeight),
            v(r.itmTooltip),
            v(r.itmType),
            v(r.itmAction),
            v(r.itmPicEmbedded),
            v(r.itmPicture),
            v(r.itmPath),
            v(r.itmString),
            v(r.itmHPicEmbedded),
            v(r.itmHPicture),
            v(r.itmHPath),
            v(r.itmLPicEmbedded),
            v(r.itmLPicture),
            v(r.itmLPath),
            v(r.itmTextColor),
            v(r.itmHTextColor),
            v(r.itmFont),
            v(r.itmLaunchPath),
            v(r.itmLaunchParams),
            v(r.itmLaunchStyle),
            v(r.itmPassword)};
}

// Keeps the order of the keys, so a comparison checks the order of a selection as well as its
// members.
QList<qint32> keysOf(const ItemKeys& keys)
{
    QList<qint32> values;
    for (const ItemKey key : keys)
        values << key.value();
    return values;
}

} // namespace

class TestEditSteps : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addedRowsUndoAndRedo();
    void addRefusedWritesNothing();
    void geometriesWrittenAtOnce();
    void geometryOutsideTheFileIsRefused();
    void rowShowsTheSurface();
    void undoOfDeleteRestoresEveryField();
    void addFromTheDialogUndoAndRedo();
    void itemPropertiesUndoAndRedo();
    void scenePropertiesUndoAndRedo();
    void resizeDialogIsOneStep();
    void undoEntriesFollowTheStack();

private:
    std::unique_ptr<Designmode> openScene();
    ItemRecord animation(qint32 key) const;
    // Empty when the document has no rectangle for the key, which is how the tests see that an
    // item has left the surface. The values are twips.
    std::optional<QRectF> rectOf(const Designmode& d, qint32 key) const { return d.document()->rect(ItemKey(key)); }

    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
};

// Leaves a scene with a hotspot under key 1 and a label under key 2.
void TestEditSteps::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    GlobalRecord global;
    // Well above the highest key in use: a key taken from this counter is 7, while one counted on
    // from the rows would be 3.
    global.newKey = 7;
    m_fixture->setGlobal(m_scene, global, {GlobalField::NewKey});
    // At 15 twips to the pixel this is left 10, top 20 and 50 by 50 pixels on the surface.
    m_fixture->addItem(m_scene, hotspotItem(1, 150, 300, 750, 750));
    // The helper gives the label its size, 2200 by 255 twips, which the rectangles expected below
    // repeat.
    m_fixture->addItem(m_scene, textItem(2, 300, 3000, u"Label"_s));
}

void TestEditSteps::cleanup()
{
    // Drops the boxes a test has left untaken, since some tests count them and must start from
    // none.
    MessageBox::takeRecords();
    m_fixture.reset();
}

// The caller owns the window. It is a local of the test, so it closes before cleanup() removes the
// fixture.
std::unique_ptr<Designmode> TestEditSteps::openScene()
{
    return m_test->openDesignWindow(m_scene, false);
}

// A row with pictures, launch fields and geometry filled in, so that a whole-row comparison has
// much to lose. Key 0 serves for a row still to be added; a row put straight into the file gets
// its real key here.
ItemRecord TestEditSteps::animation(qint32 key) const
{
    ItemRecord row;
    row.key = key;
    row.itmType = qint16(ItemType::Animation);
    row.itmLeft = 600;
    row.itmTop = 900;
    // 300 twips are 20 pixels, the size of the embedded pictures below.
    row.itmWidth = 300;
    row.itmHeight = 300;
    row.itmTooltip = u"Three pictures"_s;
    row.itmAction = 0;
    row.itmLaunchPath = u"/usr/bin/true"_s;
    row.itmLaunchParams = u"--flag"_s;
    row.itmLaunchStyle = 1;
    row.itmPicEmbedded = true;
    row.itmPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::red);
    row.itmHPicEmbedded = true;
    // Another colour than itmPicture, so that a test can tell from one pixel which of the two an
    // element shows.
    row.itmHPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::green);
    row.itmLPicEmbedded = false;
    // Names no picture, so showing the item brings up one message box, which
    // addedRowsUndoAndRedo() counts.
    row.itmLPath = u"/nowhere/none.png"_s;
    return row;
}

void TestEditSteps::addedRowsUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    // The rows take the next keys, 7 and 8.
    ItemRecord a = animation(0);
    ItemRecord t = textItem(0, 45, 60, u"Added"_s);
    // Both rows go in with one call and so make one step: the single undo below has to remove
    // both.
    QVERIFY_OK(d->commands()->addItems(u"Paste"_s, {a, t}));
    // The call got copies, so the local rows still hold key 0 and need the keys given in the file
    // before whole rows can be compared.
    a.key = 7;
    t.key = 8;
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 7)), fieldsOf(a));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 8)), fieldsOf(t));
    // The added items become the selection, in the order they were passed.
    QCOMPARE(keysOf(d->document()->selection()), QList<qint32>({7, 8}));
    QCOMPARE(rectOf(*d, 7), std::optional<QRectF>(QRectF(600, 900, 300, 300)));
    QCOMPARE(d->commands()->undoStack()->undoText(), u"Paste"_s);
    // The missing linked picture was reported once, as a load reports it.
    QCOMPARE(MessageBox::takeRecords().size(), 1);

    d->commands()->undoStack()->undo();
    QVERIFY(!m_fixture->item(m_scene, 7));
    QVERIFY(!m_fixture->item(m_scene, 8));
    // The undo has to clear the document and the surface as well as the file.
    QVERIFY(!rectOf(*d, 7));
    QVERIFY(!d->surface()->elementOf(ItemKey(8)));
    QVERIFY(d->document()->selection().isEmpty());

    // The redo puts the rows back under 7 and 8 instead of taking 9 and 10, so steps that name
    // these keys still fit.
    d->commands()->undoStack()->redo();
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 7)), fieldsOf(a));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 8)), fieldsOf(t));
    QCOMPARE(rectOf(*d, 8), std::optional<QRectF>(QRectF(45, 60, 2200, 255)));
    QCOMPARE(keysOf(d->document()->selection()), QList<qint32>({7, 8}));
}

void TestEditSteps::addRefusedWritesNothing()
{
    auto d = openScene();
    QVERIFY(d);
    // A text too long for its field refuses the lot, and no key is taken.
    QVERIFY_FAILS(
        d->commands()->addItems(u"Paste"_s, {textItem(0, 0, 0, u"New"_s), textItem(0, 0, 0, QString(300, u'x'))}),
        u"ItmString"_s);
    // The first row would be valid by itself, yet it must not be written when the second is
    // refused.
    QVERIFY(!m_fixture->item(m_scene, 7));
    QCOMPARE(m_fixture->global(m_scene).newKey, 7);
    QVERIFY(!rectOf(*d, 7));
    // A refused command leaves no step, or the next undo would appear to do nothing.
    QCOMPARE(d->commands()->undoStack()->count(), 0);
}

void TestEditSteps::geometriesWrittenAtOnce()
{
    auto d = openScene();
    QVERIFY(d);
    // Two items in one call make one step. The left edge of -30 is accepted: an item may begin
    // outside the canvas.
    QVERIFY_OK(d->commands()->setRects(
        u"Move"_s, {{ItemKey(1), QRectF(450, 600, 900, 750)}, {ItemKey(2), QRectF(-30, 15, 1500, 510)}}));
    // Reads the file afresh on each call. The row must exist with all four geometry fields set, as
    // they are dereferenced unchecked.
    auto stored = [this](qint32 key) {
        const ItemRecord r = *m_fixture->item(m_scene, key);
        return QRect(*r.itmLeft, *r.itmTop, *r.itmWidth, *r.itmHeight);
    };
    QCOMPARE(stored(1), QRect(450, 600, 900, 750));
    QCOMPARE(stored(2), QRect(-30, 15, 1500, 510));
    // In pixels: 450 / 15 = 30, 600 / 15 = 40, 900 / 15 = 60 and 750 / 15 = 50.
    QCOMPARE(d->surface()->element(Family::objimage, 1)->geometry(), QRect(30, 40, 60, 50));
    d->commands()->undoStack()->undo();
    QCOMPARE(stored(1), QRect(150, 300, 750, 750));
    QCOMPARE(stored(2), QRect(300, 3000, 2200, 255));
    QCOMPARE(rectOf(*d, 1), std::optional<QRectF>(QRectF(150, 300, 750, 750)));
    QCOMPARE(d->surface()->element(Family::objimage, 1)->geometry(), QRect(10, 20, 50, 50));
    d->commands()->undoStack()->redo();
    QCOMPARE(stored(1), QRect(450, 600, 900, 750));
    QCOMPARE(rectOf(*d, 2), std::optional<QRectF>(QRectF(-30, 15, 1500, 510)));
}

void TestEditSteps::geometryOutsideTheFileIsRefused()
{
    auto d = openScene();
    QVERIFY(d);
    // Beyond what the file keeps: the second rectangle refuses the lot.
    const Result<void> refused = d->commands()->setRects(
        u"Move"_s, {{ItemKey(2), QRectF(600, 600, 100, 100)}, {ItemKey(1), QRectF(3e9, 0, 10, 10)}});
    // The message names the item at fault and the limit: 3e9 is above 2147483647, the largest
    // value of the 32-bit field.
    QVERIFY_FAILS(refused, u"Key 1"_s);
    QVERIFY2(refused.text().contains(u"2147483647"_s), qPrintable(refused.text()));
    // Key 2 came first in the list with a valid rectangle, so an unchanged left edge shows that
    // the check covers the whole list before anything is written.
    QCOMPARE(*m_fixture->item(m_scene, 2)->itmLeft, 300);
    QCOMPARE(rectOf(*d, 1), std::optional<QRectF>(QRectF(150, 300, 750, 750)));
    QCOMPARE(rectOf(*d, 2), std::optional<QRectF>(QRectF(300, 3000, 2200, 255)));
    QCOMPARE(d->commands()->undoStack()->count(), 0);
}

void TestEditSteps::rowShowsTheSurface()
{
    auto d = openScene();
    QVERIFY(d);
    // Changes only what the document holds. The row asked for next must follow this rectangle and
    // not the 150 still in the file.
    d->document()->adoptRect(ItemKey(1), QRectF(157.4, 300, 750, 750));
    const Result<ItemRecord> row = d->document()->shownRow(ItemKey(1));
    QVERIFY_OK(row);
    // The field holds whole twips, so 157.4 becomes 157.
    QCOMPARE(*row->itmLeft, 157);
    QCOMPARE(*row->itmWidth, 750);
    QCOMPARE(row->itmType, std::optional<qint16>(qint16(ItemType::Hotspot)));
    // An unknown key gives a failure that names it, not an empty row.
    QVERIFY_FAILS(d->document()->shownRow(ItemKey(99)), u"Key 99"_s);
}

void TestEditSteps::undoOfDeleteRestoresEveryField()
{
    m_fixture->addItem(m_scene, animation(5));
    auto d = openScene();
    QVERIFY(d);
    MessageBox::takeRecords();
    // Taken before the delete, because the surface may show the animation at another size than its
    // row holds; the undo writes the row back with the size shown.
    const QRectF shown = *rectOf(*d, 5);
    QCOMPARE(shown.topLeft(), QPointF(600, 900));
    ItemRecord expected = animation(5);
    expected.itmWidth = qint32(shown.width()); // its inactive picture's natural size
    expected.itmHeight = qint32(shown.height());
    const ItemRecord label = *m_fixture->item(m_scene, 2);

    // Deliberately not in key order: the undo has to bring the selection back as 5, 2.
    d->document()->setSelection({ItemKey(5), ItemKey(2)});
    // The key press deletes both selected items as one step, so one undo restores them.
    QVERIFY(d->surfaceKey(Qt::Key_Delete, {}, false));
    QVERIFY(!m_fixture->item(m_scene, 5) && !m_fixture->item(m_scene, 2));
    d->commands()->undoStack()->undo();
    // Key, every field and both embedded pictures, at the place the surface showed.
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 5)), fieldsOf(expected));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 2)), fieldsOf(label));
    QCOMPARE(rectOf(*d, 5), std::optional<QRectF>(shown));
    QCOMPARE(keysOf(d->document()->selection()), (QList<qint32>{5, 2}));
    const DesignSurface* surface = d->surface();
    const auto* restored = surface->element(Family::objhimage, surface->indices(Family::objhimage).back());
    // Green is the colour of itmHPicture, so the embedded bytes came back and went to the right
    // element. The point lies well inside the 20 by 20 picture.
    QCOMPARE(restored->picture().pixelColor(5, 5), QColor(Qt::green));
    d->commands()->undoStack()->redo();
    QVERIFY(!m_fixture->item(m_scene, 5) && !m_fixture->item(m_scene, 2));
    QVERIFY(!rectOf(*d, 5));
}

void TestEditSteps::addFromTheDialogUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    m_test->context().NewItemX = 600;
    m_test->context().NewItemY = 300;
    // Starts with key 0; addItem() fills in the real key, which the check after the click relies
    // on.
    SavedItem saved{ItemType::Text, textItem(0, 600, 300, u"New"_s), {ItemField::ItmString}, {}};
    // As the dialog's Save writes it: through the document, which takes the key.
    m_test->dialogs().whileOpen = [&] {
        QVERIFY_OK(m_test->context().document->addItem(saved));
        // Handed over only after addItem(), since the answer must carry key 7. A copy made earlier
        // would still say 0.
        m_test->dialogs().nextItem = saved;
    };
    d->menus()->mnuaddnew_Click();
    QCOMPARE(saved.row.key, 7);
    QCOMPARE(keysOf(d->document()->selection()), QList<qint32>{7});
    // Read back from the file, so the redo is compared with what was really written.
    const ItemRecord row = *m_fixture->item(m_scene, 7);
    d->commands()->undoStack()->undo();
    QVERIFY(!m_fixture->item(m_scene, 7));
    QVERIFY(!rectOf(*d, 7));
    d->commands()->undoStack()->redo();
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 7)), fieldsOf(row));
    QCOMPARE(rectOf(*d, 7), std::optional<QRectF>(QRectF(600, 300, 2200, 255)));
}

void TestEditSteps::itemPropertiesUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    const ItemRecord before = *m_fixture->item(m_scene, 2);
    // Carries just the key and the two fields named in the set below; the rest stays Null.
    ItemRecord changed;
    changed.key = 2;
    changed.itmString = u"Changed"_s;
    changed.itmTooltip = u"Tip"_s;
    SavedItem saved{ItemType::Text, changed, {ItemField::ItmString, ItemField::ItmTooltip}, {}};
    m_test->dialogs().whileOpen = [&] { QVERIFY_OK(m_test->context().document->writeItem(saved)); };
    // Can be queued before the dialog opens, unlike for a new item, because the key is already
    // known.
    m_test->dialogs().nextItem = saved;
    m_test->context().CurrentKey = ItemKey(2);
    d->document()->setSelection({ItemKey(2)});
    d->menus()->objprops_Click();
    const ItemRecord after = *m_fixture->item(m_scene, 2);
    QCOMPARE(after.itmString, std::optional<QString>(u"Changed"_s));
    // A move after the dialog stays when the dialog's step is undone.
    QVERIFY_OK(d->document()->setRects({{ItemKey(2), QRectF(900, 900, 2200, 255)}}));

    // Looks the element up on every call instead of keeping a pointer, as an undo or redo may have
    // replaced it.
    auto shownText = [&] {
        const std::optional<DesignSurface::Shown> shown = d->surface()->elementOf(ItemKey(2));
        return d->surface()->element(shown->family, shown->index)->text();
    };
    QCOMPARE(shownText(), u"Changed"_s);
    // The move went through the document and not the commands, so it made no step of its own, and
    // this undo reaches the dialog's step.
    d->commands()->undoStack()->undo();
    // From place 5 on, which leaves out the key and the geometry: the geometry now differs from
    // the old row because of the move.
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 2)).mid(5), fieldsOf(before).mid(5));
    QCOMPARE(rectOf(*d, 2)->topLeft(), QPointF(900, 900));
    QCOMPARE(shownText(), u"Label"_s);
    QCOMPARE(keysOf(d->document()->selection()), QList<qint32>{2});
    d->commands()->undoStack()->redo();
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 2)).mid(5), fieldsOf(after).mid(5));
    QCOMPARE(shownText(), u"Changed"_s);
}

void TestEditSteps::scenePropertiesUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    const GlobalRecord before = m_fixture->global(m_scene);
    GlobalRecord changed;
    // An OLE colour holds red in its lowest byte, so 0x0000FF is red and not blue.
    changed.bgColor = composeColourText(OleColour(0x0000FF)); // red
    changed.sceneInfo = u"About it"_s;
    SavedScene saved{changed, {GlobalField::BGColor, GlobalField::SceneInfo}};
    m_test->dialogs().whileOpen = [&] { QVERIFY_OK(m_test->context().document->writeGlobal(saved)); };
    m_test->dialogs().nextScene = saved;
    d->menus()->mnusceneprops_Click();
    QCOMPARE(d->surface()->backgroundColour(), QColor(Qt::red));
    d->commands()->undoStack()->undo();
    QCOMPARE(m_fixture->global(m_scene).bgColor, before.bgColor);
    QCOMPARE(m_fixture->global(m_scene).sceneInfo, before.sceneInfo);
    QVERIFY(d->surface()->backgroundColour() != QColor(Qt::red));
    d->commands()->undoStack()->redo();
    QCOMPARE(m_fixture->global(m_scene).bgColor, changed.bgColor);
    QCOMPARE(m_fixture->global(m_scene).sceneInfo, changed.sceneInfo);
    QCOMPARE(d->surface()->backgroundColour(), QColor(Qt::red));
}

// Two clicks in the same open dialog, the first only half accepted, end up as a single step.
void TestEditSteps::resizeDialogIsOneStep()
{
    auto d = openScene();
    QVERIFY(d);
    // As the Resize dialog sets them: height, then width, each written at once.
    m_test->context().CurrentKey = ItemKey(1);
    Resizetool tool(m_test->context(), d->commands(), d.get());
    tool.Text1(0)->setText(u"400"_s);
    // A width of -1 is refused with a message box, but the height, set first, has already been
    // written by then.
    tool.Text1(1)->setText(u"-1"_s);
    tool.Command1_Click();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmHeight, 400);
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmWidth, 750);
    tool.Text1(1)->setText(u"500"_s);
    tool.Command1_Click();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmWidth, 500);
    // One box, from the refused width; the second click raises none.
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QCOMPARE(d->commands()->undoStack()->count(), 1);
    // A single undo takes back the height of the first click and the width of the second.
    d->commands()->undoStack()->undo();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmWidth, 750);
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmHeight, 750);
}

void TestEditSteps::undoEntriesFollowTheStack()
{
    auto d = openScene();
    QVERIFY(d);
    menuhost* menus = d->menus();
    QVERIFY(!menus->mnuUndo()->isEnabled() && !menus->mnuRedo()->isEnabled());
    QCOMPARE(menus->mnuUndo()->shortcut(), QKeySequence(u"Ctrl+Z"_s));
    QCOMPARE(menus->mnuRedo()->shortcut(), QKeySequence(u"Ctrl+Shift+Z"_s));
    QVERIFY_OK(d->commands()->setRects(u"Move"_s, {{ItemKey(1), QRectF(450, 600, 750, 750)}}));
    QVERIFY(menus->mnuUndo()->isEnabled() && !menus->mnuRedo()->isEnabled());
    // Goes through the menu's own handlers, so the test covers the path from the entry to the
    // stack as well as the enabled state.
    menus->mnuUndo_Click();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmLeft, 150);
    QVERIFY(!menus->mnuUndo()->isEnabled() && menus->mnuRedo()->isEnabled());
    menus->mnuRedo_Click();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmLeft, 450);
}

QTEST_MAIN(TestEditSteps)
#include "tst_editsteps.moc"
