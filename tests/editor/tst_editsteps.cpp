// Undo steps of the design surface: each writes the scene file at once, as do its undo and redo.

#include "editor/Designmode.h"
#include "editor/SavedItem.h"
#include "editor/SavedScene.h"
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
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Every field of a row, Nulls included, for comparing whole rows.
QVariantList fieldsOf(const ItemRecord& r)
{
    auto v = [](const auto& field) { return field ? QVariant::fromValue(*field) : QVariant(); };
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
    void currentItemShowsTheSurface();
    void undoOfDeleteRestoresEveryField();
    void addFromTheDialogUndoAndRedo();
    void itemPropertiesUndoAndRedo();
    void scenePropertiesUndoAndRedo();
    void resizeDialogIsOneStep();
    void undoEntriesFollowTheStack();

private:
    std::unique_ptr<Designmode> openScene();
    ItemRecord animation(qint32 key) const;

    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
};

void TestEditSteps::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    m_fixture->addItem(m_scene, hotspotItem(1, 150, 300, 750, 750));
    m_fixture->addItem(m_scene, textItem(2, 300, 3000, u"Label"_s));
}

void TestEditSteps::cleanup()
{
    MessageBox::takeRecords();
    m_fixture.reset();
}

std::unique_ptr<Designmode> TestEditSteps::openScene()
{
    return m_test->openDesignWindow(m_scene, false);
}

ItemRecord TestEditSteps::animation(qint32 key) const
{
    ItemRecord row;
    row.key = key;
    row.itmType = qint16(ItemType::Animation);
    row.itmLeft = 600;
    row.itmTop = 900;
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
    row.itmHPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::green);
    row.itmLPicEmbedded = false;
    row.itmLPath = u"/nowhere/none.png"_s;
    return row;
}

void TestEditSteps::addedRowsUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    const ItemRecord a = animation(7);
    const ItemRecord t = textItem(8, 45, 60, u"Added"_s);
    QVERIFY(d->addItemsStep(u"Paste"_s, {a, t}));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 7)), fieldsOf(a));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 8)), fieldsOf(t));
    QCOMPARE(d->selectedKeys(), QList<qint32>({7, 8}));
    QCOMPARE(d->itemTwips(7), std::optional<QRectF>(QRectF(600, 900, 300, 300)));
    QCOMPARE(d->undoStack()->undoText(), u"Paste"_s);
    // The missing linked picture was reported once, as a load reports it.
    QCOMPARE(MessageBox::takeRecords().size(), 1);

    d->undoStack()->undo();
    QVERIFY(!m_fixture->item(m_scene, 7));
    QVERIFY(!m_fixture->item(m_scene, 8));
    QVERIFY(!d->itemTwips(7));
    QVERIFY(!d->itemTwips(8));
    QVERIFY(d->selectedKeys().isEmpty());

    d->undoStack()->redo();
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 7)), fieldsOf(a));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 8)), fieldsOf(t));
    QCOMPARE(d->itemTwips(8), std::optional<QRectF>(QRectF(45, 60, 2200, 255)));
    QCOMPARE(d->selectedKeys(), QList<qint32>({7, 8}));
}

void TestEditSteps::addRefusedWritesNothing()
{
    auto d = openScene();
    QVERIFY(d);
    // Key 1 is there: the lot is refused, the new key 9 included.
    QVERIFY(!d->addItemsStep(u"Paste"_s, {textItem(9, 0, 0, u"New"_s), textItem(1, 0, 0, u"Taken"_s)}));
    QVERIFY(!m_fixture->item(m_scene, 9));
    QVERIFY(!d->itemTwips(9));
    QCOMPARE(d->undoStack()->count(), 0);
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"Key 1"_s), qPrintable(shown[0].text));
}

void TestEditSteps::geometriesWrittenAtOnce()
{
    auto d = openScene();
    QVERIFY(d);
    QVERIFY(d->setItemGeometriesStep(u"Move"_s, {{1, QRectF(450, 600, 900, 750)}, {2, QRectF(-30, 15, 1500, 510)}}));
    auto rectOf = [this](qint32 key) {
        const ItemRecord r = *m_fixture->item(m_scene, key);
        return QRect(*r.itmLeft, *r.itmTop, *r.itmWidth, *r.itmHeight);
    };
    QCOMPARE(rectOf(1), QRect(450, 600, 900, 750));
    QCOMPARE(rectOf(2), QRect(-30, 15, 1500, 510));
    QCOMPARE(d->element(Family::objimage, 1)->geometry(), QRect(30, 40, 60, 50));
    d->undoStack()->undo();
    QCOMPARE(rectOf(1), QRect(150, 300, 750, 750));
    QCOMPARE(rectOf(2), QRect(300, 3000, 2200, 255));
    QCOMPARE(d->itemTwips(1), std::optional<QRectF>(QRectF(150, 300, 750, 750)));
    d->undoStack()->redo();
    QCOMPARE(rectOf(1), QRect(450, 600, 900, 750));
    QCOMPARE(d->itemTwips(2), std::optional<QRectF>(QRectF(-30, 15, 1500, 510)));
}

void TestEditSteps::geometryOutsideTheFileIsRefused()
{
    auto d = openScene();
    QVERIFY(d);
    // Beyond what the file keeps: the second rectangle refuses the lot.
    QVERIFY(!d->setItemGeometriesStep(u"Move"_s, {{2, QRectF(600, 600, 100, 100)}, {1, QRectF(3e9, 0, 10, 10)}}));
    QCOMPARE(*m_fixture->item(m_scene, 2)->itmLeft, 300);
    QCOMPARE(d->itemTwips(1), std::optional<QRectF>(QRectF(150, 300, 750, 750)));
    QCOMPARE(d->itemTwips(2), std::optional<QRectF>(QRectF(300, 3000, 2200, 255)));
    QCOMPARE(d->undoStack()->count(), 0);
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"Key 1"_s) && shown[0].text.contains(u"2147483647"_s), qPrintable(shown[0].text));
}

void TestEditSteps::currentItemShowsTheSurface()
{
    auto d = openScene();
    QVERIFY(d);
    d->moveTwips(Family::objimage, 1, 157.4, 300);
    QString error;
    const std::optional<ItemRecord> row = d->currentItem(1, &error);
    QVERIFY2(row, qPrintable(error));
    QCOMPARE(*row->itmLeft, 157);
    QCOMPARE(*row->itmWidth, 750);
    QCOMPARE(row->itmType, std::optional<qint16>(qint16(ItemType::Hotspot)));
    QVERIFY(!d->currentItem(99, &error));
    QVERIFY(!error.isEmpty());
}

void TestEditSteps::undoOfDeleteRestoresEveryField()
{
    m_fixture->addItem(m_scene, animation(5));
    auto d = openScene();
    QVERIFY(d);
    MessageBox::takeRecords();
    d->moveTwips(Family::objimage, 2, 750, 1200); // the animation, moved on the surface only
    const QRectF shown = *d->itemTwips(5);
    ItemRecord expected = animation(5);
    expected.itmLeft = 750;
    expected.itmTop = 1200;
    expected.itmWidth = qint32(shown.width()); // its inactive picture's natural size
    expected.itmHeight = qint32(shown.height());
    const ItemRecord label = *m_fixture->item(m_scene, 2);

    d->setSelectedKeys({5, 2});
    QVERIFY(d->surfaceKey(Qt::Key_Delete, {}, false));
    QVERIFY(!m_fixture->item(m_scene, 5) && !m_fixture->item(m_scene, 2));
    d->undoStack()->undo();
    // Key, every field and both embedded pictures, at the place the surface showed.
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 5)), fieldsOf(expected));
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 2)), fieldsOf(label));
    QCOMPARE(d->itemTwips(5), std::optional<QRectF>(QRectF(750, 1200, shown.width(), shown.height())));
    QCOMPARE(d->selectedKeys(), (QList<qint32>{5, 2}));
    const auto* restored = d->element(Family::objhimage, d->indices(Family::objhimage).back());
    QCOMPARE(restored->picture().pixelColor(5, 5), QColor(Qt::green));
    d->undoStack()->redo();
    QVERIFY(!m_fixture->item(m_scene, 5) && !m_fixture->item(m_scene, 2));
    QVERIFY(!d->itemTwips(5));
}

void TestEditSteps::addFromTheDialogUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    m_test->context().NewItemX = 600;
    m_test->context().NewItemY = 300;
    const ItemRecord row = textItem(9, 600, 300, u"New"_s);
    m_test->dialogs().whileOpen = [&] { m_fixture->addItem(m_scene, row); };
    m_test->dialogs().nextItem = SavedItem{ItemType::Text, row, {ItemField::ItmString}, {}};
    d->menus()->mnuaddnew_Click();
    QCOMPARE(d->selectedKeys(), QList<qint32>{9});
    d->undoStack()->undo();
    QVERIFY(!m_fixture->item(m_scene, 9));
    QVERIFY(!d->itemTwips(9));
    d->undoStack()->redo();
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 9)), fieldsOf(row));
    QCOMPARE(d->itemTwips(9), std::optional<QRectF>(QRectF(600, 300, 2200, 255)));
}

void TestEditSteps::itemPropertiesUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    const ItemRecord before = *m_fixture->item(m_scene, 2);
    ItemRecord changed;
    changed.key = 2;
    changed.itmString = u"Changed"_s;
    changed.itmTooltip = u"Tip"_s;
    const ItemFields written{ItemField::ItmString, ItemField::ItmTooltip};
    m_test->dialogs().whileOpen = [&] { QVERIFY(m_fixture->open(m_scene)->updateItem(2, changed, written)); };
    m_test->dialogs().nextItem = SavedItem{ItemType::Text, changed, written, {}};
    m_test->context().CurrentKey = u"2"_s;
    m_test->context().CurrentIndex = 1;
    d->setSelectedKeys({2});
    d->menus()->objprops_Click();
    const ItemRecord after = *m_fixture->item(m_scene, 2);
    QCOMPARE(after.itmString, std::optional<QString>(u"Changed"_s));
    // A move after the dialog stays when the dialog's step is undone.
    d->moveTwips(Family::objlabel, 1, 900, 900);

    d->undoStack()->undo();
    ItemRecord expected = before;
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 2)).mid(5), fieldsOf(expected).mid(5));
    QCOMPARE(d->itemTwips(2)->topLeft(), QPointF(900, 900));
    auto shownText = [&] {
        const QList<qint16> labels = d->indices(Family::objlabel);
        return d->element(Family::objlabel, labels.back())->text();
    };
    QCOMPARE(shownText(), u"Label"_s);
    QCOMPARE(d->selectedKeys(), QList<qint32>{2});
    d->undoStack()->redo();
    QCOMPARE(fieldsOf(*m_fixture->item(m_scene, 2)).mid(5), fieldsOf(after).mid(5));
    QCOMPARE(shownText(), u"Changed"_s);
}

void TestEditSteps::scenePropertiesUndoAndRedo()
{
    auto d = openScene();
    QVERIFY(d);
    const GlobalRecord before = m_fixture->global(m_scene);
    GlobalRecord changed;
    changed.bgColor = composeColourText(OleColour(0x0000FF)); // red
    changed.sceneInfo = u"About it"_s;
    const GlobalFields written{GlobalField::BGColor, GlobalField::SceneInfo};
    m_test->dialogs().whileOpen = [&] { QVERIFY_OK(m_fixture->open(m_scene)->updateGlobal(changed, written)); };
    m_test->dialogs().nextScene = SavedScene{changed, written};
    d->menus()->mnusceneprops_Click();
    QCOMPARE(d->backgroundColour(), QColor(Qt::red));
    d->undoStack()->undo();
    QCOMPARE(m_fixture->global(m_scene).bgColor, before.bgColor);
    QCOMPARE(m_fixture->global(m_scene).sceneInfo, before.sceneInfo);
    QVERIFY(d->backgroundColour() != QColor(Qt::red));
    d->undoStack()->redo();
    QCOMPARE(m_fixture->global(m_scene).bgColor, changed.bgColor);
    QCOMPARE(m_fixture->global(m_scene).sceneInfo, changed.sceneInfo);
    QCOMPARE(d->backgroundColour(), QColor(Qt::red));
}

void TestEditSteps::resizeDialogIsOneStep()
{
    auto d = openScene();
    QVERIFY(d);
    // As the Resize dialog sets them: height, then width, each written at once.
    d->startResizeRun();
    const ElementRef hotspot = d->elementRef(Family::objimage, 1);
    QVERIFY(hotspot.setTwipsHeight(400));
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmHeight, 400);
    QVERIFY(hotspot.setTwipsWidth(500));
    QVERIFY(!hotspot.setTwipsWidth(-1));
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmWidth, 500);
    QCOMPARE(d->undoStack()->count(), 1);
    d->undoStack()->undo();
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
    QVERIFY(d->setItemGeometriesStep(u"Move"_s, {{1, QRectF(450, 600, 750, 750)}}));
    QVERIFY(menus->mnuUndo()->isEnabled() && !menus->mnuRedo()->isEnabled());
    menus->mnuUndo_Click();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmLeft, 150);
    QVERIFY(!menus->mnuUndo()->isEnabled() && menus->mnuRedo()->isEnabled());
    menus->mnuRedo_Click();
    QCOMPARE(*m_fixture->item(m_scene, 1)->itmLeft, 450);
}

QTEST_MAIN(TestEditSteps)
#include "tst_editsteps.moc"
