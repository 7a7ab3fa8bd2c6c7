// Writing the layout back when the design surface closes.

#include "editor/Designmode.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/Twips.h"
#include "scene/DbMapped.h"
#include "scene/SceneTypes.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"

#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

class TestLayoutSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void writesWindowAndElements();
    void unmovedSceneWritesWhatItRead();
    void windowManagerPlacementIsNotWritten();
    void sceneRectangleIsTheClientArea_data();
    void sceneRectangleIsTheClientArea();
    void emptyGlobalWritesNothing();
    void elementOutOfRangeSkipsOnlyItsRow();
    void elementBeyond16BitsIsWrittenInFormat2();
    void deletedRowIsSkipped();
    void windowOutOfRangeWritesNothing();

private:
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<Designmode> openScene();
    QRectF stored(qint32 key) const;

    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
    QString m_picture;
};

void TestLayoutSave::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    // The 16-bit range belongs to format 1; format 2 holds 32 bits, beyond what a window can reach.
    if (QByteArray(QTest::currentTestFunction()).contains("OutOfRange")) {
        m_scene = m_fixture->path(u"format1.zem"_s);
        QVERIFY_OK(CreateSceneFile(ScenePath(m_scene), 1));
    } else {
        m_scene = m_fixture->createScene();
    }
    m_picture = m_fixture->writePicture(u"p.png"_s, QSize(20, 10), Qt::red);
    m_fixture->addItem(m_scene, hotspotItem(1, 150, 300, 750, 750));
    m_fixture->addItem(m_scene, pictureItem(2, 1500, 1500, m_picture)); // stored 10 x 10
    ItemRecord animation = pictureItem(3, 3000, 300, m_picture);
    animation.itmType = qint16(ItemType::Animation);
    m_fixture->addItem(m_scene, animation);
    m_fixture->addItem(m_scene, textItem(4, 1000, 2000, u"Label"_s));
}

void TestLayoutSave::cleanup()
{
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

std::unique_ptr<Designmode> TestLayoutSave::openScene()
{
    context().ScenePath = ScenePath(m_scene);
    auto d = std::make_unique<Designmode>(context());
    if (!d->Form_Load())
        return nullptr;
    d->showOnScreen();
    return d;
}

QRectF TestLayoutSave::stored(qint32 key) const
{
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, key);
    if (!row || !row->itmLeft || !row->itmTop || !row->itmWidth || !row->itmHeight)
        return {};
    return QRectF(*row->itmLeft, *row->itmTop, *row->itmWidth, *row->itmHeight);
}

void TestLayoutSave::writesWindowAndElements()
{
    auto d = openScene();
    QVERIFY(d);
    userPlaces(*d, QRect(20, 30, 408, 308));
    d->Form_DragDrop(ItemKey(1), -90, 600); // grab 0, 0: negative is kept
    d->document()->adoptRect(ItemKey(4), QRectF(45, 60, 3000, 510));
    // Only the animation's main element counts; its hidden state elements are never written.
    moveElement(*d, Family::objimage, 3, 4500, 450);
    moveElement(*d, Family::objhimage, 3, 9000, 9000);
    d->close();

    // The client area's rectangle on the screen: inside the sizing border.
    const GlobalRecord g = m_fixture->global(m_scene);
    QCOMPARE(g.sceneLeft, qint16(360));
    QCOMPARE(g.sceneTop, qint16(510));
    QCOMPARE(g.sceneWidth, qint16(6000));
    QCOMPARE(g.sceneHeight, qint16(4500));
    QCOMPARE(stored(1), QRectF(-90, 600, 750, 750));
    QCOMPARE(stored(2), QRectF(1500, 1500, 300, 150)); // the picture's natural size, not 10 x 10
    QCOMPARE(stored(3), QRectF(4500, 450, 300, 150));
    QCOMPARE(stored(4), QRectF(45, 60, 3000, 510));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
    QVERIFY(MessageBox::takeRecords().isEmpty());

    // Closing again (the window manager after Exit) writes nothing more.
    m_fixture->setGlobal(m_scene, GlobalRecord{}, {GlobalField::SceneLeft});
    d->close();
    QVERIFY(!m_fixture->global(m_scene).sceneLeft);
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
}

void TestLayoutSave::unmovedSceneWritesWhatItRead()
{
    // Values that are no whole number of pixels come back unchanged when nothing moved.
    GlobalRecord g;
    g.sceneLeft = 1000;
    g.sceneTop = 1001;
    g.sceneWidth = 5002;
    g.sceneHeight = 4003;
    m_fixture->setGlobal(
        m_scene, g, {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight});
    ItemRecord odd = hotspotItem(5, 1007, 2003, 1009, 1011);
    m_fixture->addItem(m_scene, odd);
    auto d = openScene();
    QVERIFY(d);
    d->close();
    const GlobalRecord after = m_fixture->global(m_scene);
    QCOMPARE(after.sceneLeft, g.sceneLeft);
    QCOMPARE(after.sceneTop, g.sceneTop);
    QCOMPARE(after.sceneWidth, g.sceneWidth);
    QCOMPARE(after.sceneHeight, g.sceneHeight);
    QCOMPARE(stored(5), QRectF(1007, 2003, 1009, 1011));
}

void TestLayoutSave::windowManagerPlacementIsNotWritten()
{
    GlobalRecord g;
    g.sceneLeft = 1500;
    g.sceneTop = 1500;
    g.sceneWidth = 6000;
    g.sceneHeight = 4500;
    m_fixture->setGlobal(
        m_scene, g, {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight});
    auto d = openScene();
    QVERIFY(d);
    // A tiling manager, a centring compositor or a scale factor's rounding puts it elsewhere, at
    // another size; a press on the background that moves nothing is no placement either.
    d->setGeometry(QRect(137, 59, 633, 401));
    d->mover()->startMove();
    d->mover()->released();
    d->close();
    const GlobalRecord after = m_fixture->global(m_scene);
    QCOMPARE(QRectF(*after.sceneLeft, *after.sceneTop, *after.sceneWidth, *after.sceneHeight),
             QRectF(1500, 1500, 6000, 4500));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
}

void TestLayoutSave::sceneRectangleIsTheClientArea_data()
{
    QTest::addColumn<std::optional<qint32>>("left");
    QTest::addColumn<QRect>("window"); // where the design window goes, sizing border included
    QTest::addColumn<QRectF>("written");
    // Never closed in the editor: the default client area, 5205 x 3930 twips at (60, 60); the user did
    // not place the window, so nothing is written.
    QTest::newRow("new scene") << std::optional<qint32>() << QRect(0, 0, 355, 270) << QRectF(-1, -1, -1, -1);
    // 60000 twips lie beyond this 800-pixel screen: the client area comes onto its right edge, the
    // border around it, and the file keeps what it held.
    QTest::newRow("beyond 16 bits, off the screen")
        << std::optional<qint32>(60000) << QRect(396, 96, 408, 308) << QRectF(60000, 1500, 6000, 4500);
}

void TestLayoutSave::sceneRectangleIsTheClientArea()
{
    QFETCH(std::optional<qint32>, left);
    QFETCH(QRect, window);
    QFETCH(QRectF, written);
    if (left) {
        GlobalRecord g;
        g.sceneLeft = *left;
        g.sceneTop = 1500;
        g.sceneWidth = 6000;
        g.sceneHeight = 4500;
        m_fixture->setGlobal(
            m_scene, g,
            {GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth, GlobalField::SceneHeight});
    }
    auto d = openScene();
    QVERIFY(d);
    QCOMPARE(d->geometry(), window);
    QCOMPARE(d->canvas()->geometry(), QRect(4, 4, window.width() - 8, window.height() - 8));
    d->close();
    const GlobalRecord g = m_fixture->global(m_scene);
    QCOMPARE(QRectF(g.sceneLeft.value_or(-1), g.sceneTop.value_or(-1), g.sceneWidth.value_or(-1),
                    g.sceneHeight.value_or(-1)),
             written);
}

void TestLayoutSave::emptyGlobalWritesNothing()
{
    auto d = openScene();
    QVERIFY(d);
    // A place only the surface holds (a drop would have written it at once).
    moveElement(*d, Family::objimage, 1, 3000, 3000);
    // The Global row disappears while the editor runs.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(m_scene.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, "DELETE FROM Global", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    d->close();
    QCOMPARE(stored(1), QRectF(150, 300, 750, 750));
    QCOMPARE(stored(2), QRectF(1500, 1500, 10, 10));
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
}

void TestLayoutSave::elementOutOfRangeSkipsOnlyItsRow()
{
    auto d = openScene();
    QVERIFY(d);
    moveElement(*d, Family::objimage, 1, 40000, 300);
    moveElement(*d, Family::objlabel, 1, 600, 900);
    d->close();
    QCOMPARE(stored(1), QRectF(150, 300, 750, 750));
    QCOMPARE(stored(4), QRectF(600, 900, 2200, 255));
    QCOMPARE(stored(2), QRectF(1500, 1500, 300, 150));
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestLayoutSave::elementBeyond16BitsIsWrittenInFormat2()
{
    auto d = openScene();
    QVERIFY(d);
    moveElement(*d, Family::objimage, 1, 40000, 300);
    d->close();
    QCOMPARE(stored(1), QRectF(40000, 300, 750, 750));
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestLayoutSave::deletedRowIsSkipped()
{
    auto d = openScene();
    QVERIFY(d);
    QVERIFY(m_fixture->open(m_scene)->deleteItem(2));
    moveElement(*d, Family::objimage, 3, 600, 600);
    d->close();
    QVERIFY(!m_fixture->item(m_scene, 2));
    QCOMPARE(stored(3), QRectF(600, 600, 300, 150)); // a higher index is still written
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
}

void TestLayoutSave::windowOutOfRangeWritesNothing()
{
    auto d = openScene();
    QVERIFY(d);
    userPlaces(*d, QRect(2500, 0, d->width(), d->height())); // 37560 twips, the border inside the corner
    moveElement(*d, Family::objimage, 1, 600, 600);
    d->close();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(m_scene), qPrintable(boxes[0].text));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    QVERIFY(!m_fixture->global(m_scene).sceneTop);
    QCOMPARE(stored(1), QRectF(150, 300, 750, 750));
}

QTEST_MAIN(TestLayoutSave)
#include "tst_layoutsave.moc"
