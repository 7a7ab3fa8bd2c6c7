// What the property dialogs show of pictures and colours: each picture slot's thumbnail of its
// embedded or linked picture, read later and away from typing, nothing for a missing file; and colour
// swatches that tell no colour and system colours from white.

#include "editor/ColourSwatch.h"
#include "editor/Designmode.h"
#include "editor/PictureThumbnail.h"
#include "editor/Sceneprops.h"
#include "editor/itmprop.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"
#include "tests/support/TestScenes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

// Opens the property dialogs on a scene of their own and checks the thumbnails and colour swatches
// they show. Each test gets a fresh context, scene fixture and loaded design window from init();
// openAdd() and openItem() then build an item dialog over them. A test changes a text box, check
// box or stored record, then looks at the matching thumbnail. Pictures arrive through the event
// loop, so the tests poll for them, while clearing is checked without waiting. The swatch test
// draws its widgets directly and needs no dialog.
class TestPictureSlots : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linkedPictureShowsAfterTypingStops();
    void missingOrUnreadableShowsNothing_data();
    void missingOrUnreadableShowsNothing();
    void embeddedPicturesShow();
    void sceneBackgroundShows();
    void swatchesTellColoursApart();

private:
    EditorContext& context() { return m_test->context(); }
    std::unique_ptr<itmprop> openAdd();
    std::unique_ptr<itmprop> openItem(const ItemRecord& row);

    // Declared first and so destroyed last, because the design window is built on the context this
    // owns.
    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
    std::unique_ptr<Designmode> m_designmode;
};

// Runs before every test and every data row. The scene must exist before its path goes into the
// context, and the path must be there before Form_Load().
void TestPictureSlots::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    context().ScenePath = ScenePath(m_scene);
    m_designmode = std::make_unique<Designmode>(context());
    QVERIFY(m_designmode->Form_Load());
}

// The design window goes first, while the context it was given still exists; the context goes
// last.
void TestPictureSlots::cleanup()
{
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
    m_test.reset();
}

// Gives null when the form does not load. QVERIFY cannot be used here, as it returns without a
// value, so each caller checks the pointer.
std::unique_ptr<itmprop> TestPictureSlots::openAdd()
{
    auto d = std::make_unique<itmprop>(context(), ItemDialogMode::add(0, 0), m_designmode.get());
    return d->Form_Load() ? std::move(d) : nullptr;
}

// The row is stored before the dialog is built, since the dialog gets only its key. Null means the
// form did not load.
std::unique_ptr<itmprop> TestPictureSlots::openItem(const ItemRecord& row)
{
    m_fixture->addItem(m_scene, row);
    context().DialogReady = false;
    auto d = std::make_unique<itmprop>(context(), ItemDialogMode::edit(ItemKey(row.key)), m_designmode.get());
    return d->Form_Load() ? std::move(d) : nullptr;
}

void TestPictureSlots::linkedPictureShowsAfterTypingStops()
{
    std::unique_ptr<itmprop> d = openAdd();
    QVERIFY(d);
    const QString red = m_fixture->writePicture(u"red.png"_s, QSize(40, 20), Qt::red);
    PictureThumbnail* thumbnail = d->thumbnail(1);
    QVERIFY(thumbnail->picture().isNull());

    // Typed a key at a time: nothing is read while typing goes on.
    QSignalSpy shown(thumbnail, &PictureThumbnail::pictureShown);
    // The loop never returns to the event loop, so every prefix of the path is set before a
    // delayed read could start.
    for (qsizetype n = 1; n <= red.size(); ++n)
        d->Text1(1)->setText(red.left(n));
    QVERIFY(thumbnail->loading());
    QVERIFY(thumbnail->picture().isNull());
    QTRY_VERIFY(!thumbnail->picture().isNull());
    // One signal for the whole path, although the text changed once per character.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(thumbnail->picture().size(), QSize(40, 20));
    QCOMPARE(thumbnail->picture().pixelColor(5, 5), QColor(Qt::red));
    // The whole path shows when hovering the box.
    QCOMPARE(d->Text1(1)->toolTip(), red);

    // A large picture is kept small.
    const QString big = m_fixture->writePicture(u"big.png"_s, QSize(1000, 500), Qt::blue);
    // The longer side comes down to 128 and the shape is kept: 1000 x 500 times 0.128 is 128 x 64.
    d->Text1(1)->setText(big);
    QTRY_COMPARE(thumbnail->picture().size(), QSize(128, 64));

    // Emptied: no picture, at once.
    d->Text1(1)->clear();
    // Checked without polling: the picture must be gone by the time clear() returns.
    QVERIFY(thumbnail->picture().isNull());
    QVERIFY(!thumbnail->loading());
}

void TestPictureSlots::missingOrUnreadableShowsNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // written to the file; empty for no file
    QTest::newRow("missing") << u"missing.png"_s << QByteArray();
    QTest::newRow("not a picture") << u"notes.png"_s << QByteArray("just some text");
    // A PNG header claiming 100000 x 100000 pixels: refused before anything is allocated.
    QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a00806000000");
    QTest::newRow("too large") << u"huge.png"_s << huge;
}

void TestPictureSlots::missingOrUnreadableShowsNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    std::unique_ptr<itmprop> d = openAdd();
    QVERIFY(d);
    // A good picture is shown first. The slot starts empty, so without this an empty result would
    // prove nothing.
    const QString good = m_fixture->writePicture(u"good.png"_s, QSize(8, 8), Qt::green);
    PictureThumbnail* thumbnail = d->thumbnail(3);
    d->Text1(3)->setText(good);
    QTRY_VERIFY(!thumbnail->picture().isNull());

    const QString path = QFileInfo(good).dir().filePath(name);
    // The "missing" row has no bytes, so no file is made. In the other rows the block's end closes
    // the file, which flushes it before the dialog reads it.
    if (!bytes.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Created after the good picture has arrived, so it counts only what the second path causes.
    QSignalSpy shown(thumbnail, &PictureThumbnail::pictureShown);
    d->Text1(3)->setText(path);
    // The signal comes even when there is no picture to show. Waiting for it means the read has
    // finished before the empty result is checked.
    QTRY_COMPARE(shown.size(), 1);
    QVERIFY(thumbnail->picture().isNull());
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestPictureSlots::embeddedPicturesShow()
{
    // One item with both kinds of picture: a linked blue file for slot 2 and embedded red bytes
    // for slot 3. Slot 4 is given nothing and must stay empty.
    ItemRecord row = hotspotItem(7, 100, 100, 500, 500);
    row.itmType = qint16(ItemType::Animation);
    row.itmPicEmbedded = false;
    row.itmPath = m_fixture->writePicture(u"inactive.png"_s, QSize(6, 6), Qt::blue);
    row.itmHPicEmbedded = true;
    row.itmHPicture = SceneFixture::pictureBytes(QSize(3, 3), Qt::red);
    std::unique_ptr<itmprop> d = openItem(row);
    QVERIFY(d);
    // Waits for both, as the order in which they arrive is not fixed.
    QTRY_VERIFY(!d->thumbnail(2)->picture().isNull() && !d->thumbnail(3)->picture().isNull());
    QCOMPARE(d->thumbnail(2)->picture().pixelColor(1, 1), QColor(Qt::blue));
    QCOMPARE(d->thumbnail(3)->picture().pixelColor(1, 1), QColor(Qt::red));
    QVERIFY(d->thumbnail(4)->picture().isNull());

    // Unchecking the embed box drops the placeholder, and with it the picture.
    context().DialogReady = true;
    d->Check1(3)->setChecked(false);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QVERIFY(d->thumbnail(3)->picture().isNull());
}

void TestPictureSlots::sceneBackgroundShows()
{
    std::unique_ptr<SceneStore> store = test::openTestScene(m_scene);
    GlobalRecord global;
    global.bgEmbedded = true;
    global.bgPic = SceneFixture::pictureBytes(QSize(5, 4), Qt::yellow);
    QVERIFY_OK(store->updateGlobal(global, {GlobalField::BGEmbedded, GlobalField::BGPic}));
    // Lets go of the test's own store before the dialog loads the scene.
    store.reset();

    Sceneprops d(context(), m_designmode.get());
    QVERIFY(d.Form_Load());
    QCOMPARE(d.Text2()->text(), embeddedPlaceholder());
    QTRY_VERIFY(!d.thumbnail()->picture().isNull());
    QCOMPARE(d.thumbnail()->picture().size(), QSize(5, 4));
    QCOMPARE(d.thumbnail()->picture().pixelColor(2, 2), QColor(Qt::yellow));
}

void TestPictureSlots::swatchesTellColoursApart()
{
    QWidget parent;
    // Draws a swatch without showing it and returns its image and tooltip. The parent on the stack
    // owns the swatches. At 60 x 20, pixel (30, 10) is the middle and (2, 2) lies in the top left
    // corner.
    const auto look = [&parent](OleColour colour) {
        auto* swatch = new ColourSwatch(colour, &parent);
        swatch->resize(60, 20);
        return std::pair(swatch->grab().toImage(), swatch->toolTip());
    };
    const auto [white, whiteTip] = look(OleColour::fromRgb(255, 255, 255));
    const auto [none, noneTip] = look(OleColour::system(25)); // resolves to no colour
    const auto [system, systemTip] = look(OleColour::system(14));

    QCOMPARE(white.pixelColor(30, 10), QColor(Qt::white));
    QCOMPARE(whiteTip, u"Red 255, green 255, blue 255"_s);
    // No colour is hatched, never plain.
    QSet<QRgb> hatch;
    // Samples 20 neighbouring pixels of the middle row; a plain fill would leave one colour in the
    // set.
    for (int x = 20; x < 40; ++x)
        hatch.insert(none.pixel(x, 10));
    QVERIFY(hatch.size() > 1);
    QCOMPARE(noneTip, u"No colour"_s);
    // A system colour shows as the desktop's colour now, with a marked corner and its name.
    QCOMPARE(system.pixelColor(30, 10), QApplication::palette().color(QPalette::HighlightedText));
    QVERIFY(system.pixelColor(2, 2) != system.pixelColor(30, 10));
    QCOMPARE(systemTip, u"System colour: Highlighted text"_s);
    // The counterpart to the marked corner: an ordinary colour has the same pixel in corner and
    // middle.
    QVERIFY(white.pixelColor(2, 2) == white.pixelColor(30, 10));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPictureSlots)
#include "tst_pictureslots.moc"
