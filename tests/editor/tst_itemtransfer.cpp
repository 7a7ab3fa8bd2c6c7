// Copy, paste, duplicate and drops on the design surface: what each writes, as one undo step.

#include "editor/Designmode.h"
#include "editor/DropImport.h"
#include "editor/ItemClipboard.h"
#include "editor/ItemTransfer.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/DbMapped.h"
#include "scene/SceneTypes.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"
#include "tests/support/FifoGuard.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

// Both types travel through QtTest data columns as QVariant values, so they need metatype
// declarations. These have to stand at global scope and ahead of the first addColumn() or QFETCH
// that names the types.
Q_DECLARE_METATYPE(std::vector<zem::ItemRecord>)
Q_DECLARE_METATYPE(std::optional<QPointF>)

namespace {

// A row with all three picture slots filled, each in a colour of its own, so that a copy which
// swaps two slots fails the comparison in contentOf(). The path and colour fields stay unset,
// which puts Nulls into the comparison as well.
ItemRecord animation(qint32 key)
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
    row.itmLaunchParams = QString(u""_s);
    row.itmLaunchStyle = 3;
    row.itmPicEmbedded = true;
    row.itmPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::red);
    row.itmHPicEmbedded = true;
    row.itmHPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::green);
    row.itmLPicEmbedded = true;
    row.itmLPicture = SceneFixture::pictureBytes(QSize(20, 20), Qt::blue);
    row.itmPassword = u"kept"_s;
    return row;
}

// Every field but Key and the place, Nulls included.
QVariantList contentOf(const ItemRecord& r)
{
    // An unset field becomes an invalid QVariant, so Null stays distinct from a set field that
    // holds zero, false or no characters. The lists are compared by position; a new field of
    // ItemRecord goes unchecked until it is added here.
    auto v = [](const auto& field) { return field ? QVariant::fromValue(*field) : QVariant(); };
    return {v(r.itmWidth),       v(r.itmHeight),     v(r.itmTooltip),      v(r.itmType),       v(r.itmAction),
            v(r.itmPicEmbedded), v(r.itmPicture),    v(r.itmPath),         v(r.itmString),     v(r.itmHPicEmbedded),
            v(r.itmHPicture),    v(r.itmHPath),      v(r.itmLPicEmbedded), v(r.itmLPicture),   v(r.itmLPath),
            v(r.itmTextColor),   v(r.itmHTextColor), v(r.itmFont),         v(r.itmLaunchPath), v(r.itmLaunchParams),
            v(r.itmLaunchStyle), v(r.itmPassword)};
}

// A Null coordinate reads as -1. A real -1 looks the same, so the expected places in these tests
// avoid that value unless they mean Null.
QPoint placeOf(const ItemRecord& r)
{
    return QPoint(r.itmLeft.value_or(-1), r.itmTop.value_or(-1));
}

// An unset field and bytes that are no PNG both give a null image. Its size is 0 x 0, so a size
// check fails cleanly instead of reading an empty optional.
QImage imageOf(const std::optional<QByteArray>& png)
{
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

// The mean grey value of all pixels, from 0 to 255, with alpha left out of the sum. It lets a test
// say "lighter" or "darker" without fixing the exact shade.
int brightness(const QImage& image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    // A null image has no pixels; the qMax keeps the division from being by zero and the result is
    // then 0.
    return int(sum / qMax(1, image.width() * image.height()));
}

// True only if the file was opened, took every byte and, where asked for, got its execute bit.
// Callers wrap it in QVERIFY, so a broken setup is not mistaken for a broken drop.
bool writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return false;
    file.close();
    // The owner's execute bit is added to the permissions the file already has, so reading and
    // writing stay as they were.
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// Each test, and each row of a data-driven one, runs between its own init() and cleanup(). It
// therefore starts from a fresh scene with items 1 to 3 and NewKey 10, and the first item it adds
// there gets key 10.
class TestItemTransfer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void moveRows_data();
    void moveRows();
    void copyAndPasteIntoAnotherScene();
    void duplicateInPlace();
    void refusedPastes_data();
    void refusedPastes();
    void dropMakesOneItemPerUrl();
    void desktopEntryIconFromItsFile();
    void dropsThatMustNotWait();
    void dropsWrapAtTheWindowEdge();
    void dropEventsReachTheSurface();
    void namesThatAreNotUtf8();

private:
    std::unique_ptr<Designmode> openScene(const QString& scene);

    // m_test serves windows on m_scene and m_other those on any other file, so a source and a
    // target can be open together. The windows themselves are locals of the tests and are gone
    // before cleanup() runs.
    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<EditorTestContext> m_other;
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
};

void TestItemTransfer::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_other = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    // Items 1 and 2 are the ones to copy. Item 3 lies apart and is not selected by any test, so it
    // shows up only if a copy takes more than the selection.
    m_fixture->addItem(m_scene, animation(1));
    m_fixture->addItem(m_scene, hotspotItem(2, 150, 300, 750, 750));
    m_fixture->addItem(m_scene, textItem(3, 3000, 3000, u"Not copied"_s));
    GlobalRecord global;
    // Well above the highest key in use, 3. A key worked out from the existing rows would be 4, so
    // finding copies at 10 proves that the stored counter was used.
    global.newKey = 10;
    m_fixture->setGlobal(m_scene, global, {GlobalField::NewKey});
}

// Message records and the clipboard belong to the whole process. Left alone, a box shown in one
// test would be counted by the next, and a payload would still be there to paste.
void TestItemTransfer::cleanup()
{
    MessageBox::takeRecords();
    QGuiApplication::clipboard()->clear();
    m_fixture.reset();
}

// Chooses the context by comparing paths: the main scene gets m_test, every other file m_other.
// The result may be null, so callers check it before use.
std::unique_ptr<Designmode> TestItemTransfer::openScene(const QString& scene)
{
    EditorTestContext& test = scene == m_scene ? *m_test : *m_other;
    return test.openDesignWindow(scene, false);
}

// Places are in twips, 15 to the pixel. With a pointer the whole group moves as one, so the
// distances between its items must survive; without one every item moves by the fixed offset.
void TestItemTransfer::moveRows_data()
{
    QTest::addColumn<std::vector<ItemRecord>>("rows");
    QTest::addColumn<std::optional<QPointF>>("pointer");
    QTest::addColumn<QList<QPoint>>("expected");

    const std::vector<ItemRecord> group{hotspotItem(1, 600, 900, 10, 10), hotspotItem(2, 300, 1500, 10, 10)};
    // No pointer: each row moves by 150 both ways, so 600, 900 becomes 750, 1050.
    QTest::newRow("offset") << group << std::optional<QPointF>() << QList<QPoint>{{750, 1050}, {450, 1650}};
    // The corner is the smallest left and the smallest top, here taken from different rows: 300
    // from the second, 900 from the first. Moving it to 0, 45 shifts everything by -300, -855, so
    // 600, 900 lands on 300, 45 and 300, 1500 on 0, 645.
    QTest::newRow("group's corner under the pointer")
        << group << std::optional<QPointF>(QPointF(0, 45)) << QList<QPoint>{{300, 45}, {0, 645}};
    QTest::newRow("negative places kept") << std::vector<ItemRecord>{hotspotItem(1, -300, -15, 10, 10)}
                                          << std::optional<QPointF>(QPointF(-600, 30)) << QList<QPoint>{{-600, 30}};
    // This row must neither gain a place nor take part in finding the corner. If its Null counted
    // as 0, the corner would be 0, 0 and the second row would end at 615, 915 instead of 15, 15.
    ItemRecord unplaced = hotspotItem(3, std::nullopt, 0, 10, 10);
    unplaced.itmTop.reset();
    QTest::newRow("a Null place stays Null")
        << std::vector<ItemRecord>{unplaced, hotspotItem(1, 600, 900, 10, 10)}
        << std::optional<QPointF>(QPointF(15, 15)) << QList<QPoint>{{-1, -1}, {15, 15}};
}

void TestItemTransfer::moveRows()
{
    QFETCH(std::vector<ItemRecord>, rows);
    QFETCH(std::optional<QPointF>, pointer);
    QFETCH(QList<QPoint>, expected);
    // The rows are changed in place; QFETCH made a copy, so the data table is untouched. The
    // offset is passed in all cases but shows in the result only when there is no pointer.
    ItemTransfer::moveRows(rows, pointer, QPointF(ItemTransfer::kOffsetTwips, ItemTransfer::kOffsetTwips));
    QList<QPoint> places;
    for (const ItemRecord& row : rows)
        places << placeOf(row);
    QCOMPARE(places, expected);
}

// Covers the whole way through the clipboard: selection, encoded rows, a second window on another
// file, and the rows as they are then read back from that file.
void TestItemTransfer::copyAndPasteIntoAnotherScene()
{
    auto source = openScene(m_scene);
    QVERIFY(source);
    // Selected in the order 2, 1. The copies must still come out in key order, the animation as 5
    // and the hotspot as 6.
    source->document()->setSelection({ItemKey(2), ItemKey(1)});
    QVERIFY(source->transfer()->copySelection());
    QVERIFY(ItemClipboard::holdsItems(QGuiApplication::clipboard()->mimeData()));

    const QString other = m_fixture->createScene(u"other.zem"_s);
    m_fixture->addItem(other, hotspotItem(1, 0, 0, 150, 150));
    GlobalRecord global;
    // Differs from the source's 10, so a key taken from the wrong scene's counter would be
    // noticed.
    global.newKey = 5;
    m_fixture->setGlobal(other, global, {GlobalField::NewKey});
    auto target = openScene(other);
    QVERIFY(target);
    QVERIFY(target->transfer()->paste());

    // New keys from the target's NewKey, in the originals' key order; every field kept; the pointer
    // is not over the hidden window, so they lie 10 px off.
    const std::optional<ItemRecord> anim = m_fixture->item(other, 5);
    // The second copy gets the next key, and both are read from the file, not from the window, so
    // the paste must already have been written.
    const std::optional<ItemRecord> spot = m_fixture->item(other, 6);
    QVERIFY(anim && spot);
    QCOMPARE(contentOf(*anim), contentOf(*source->document()->shownRow(ItemKey(1))));
    QCOMPARE(contentOf(*spot), contentOf(*m_fixture->item(m_scene, 2)));
    QCOMPARE(placeOf(*anim), QPoint(750, 1050));
    QCOMPARE(placeOf(*spot), QPoint(300, 450));
    // Two rows took 5 and 6, which leaves 7 as the next free key.
    QCOMPARE(*m_fixture->global(other).newKey, 7);
    // The copies replace the previous selection, so that a following command acts on them.
    QCOMPARE(target->document()->selection(), (ItemKeys{ItemKey(5), ItemKey(6)}));
    QVERIFY(target->document()->rect(ItemKey(5)));
    // Two rows, yet one step: a single undo has to take back the whole paste.
    QCOMPARE(target->commands()->undoStack()->count(), 1);
    QCOMPARE(target->commands()->undoStack()->undoText(), u"Paste"_s);
    QVERIFY(MessageBox::takeRecords().isEmpty());

    // Undo removes just the pasted rows; item 1, which was there before, stays.
    target->commands()->undoStack()->undo();
    QVERIFY(!m_fixture->item(other, 5));
    QVERIFY(!m_fixture->item(other, 6));
    QVERIFY(m_fixture->item(other, 1));

    // Pasting twice gives two sets with keys of their own.
    QVERIFY(target->transfer()->paste());
    QVERIFY(target->transfer()->paste());
    // Undo did not turn the counter back, so the first paste takes 7 and 8 and the second 9 and
    // 10. Finding both the lowest and the highest of these shows that neither paste reused a key.
    QVERIFY(m_fixture->item(other, 7) && m_fixture->item(other, 10));
}

void TestItemTransfer::duplicateInPlace()
{
    auto d = openScene(m_scene);
    QVERIFY(d);
    // An empty selection returns false and takes no key, otherwise the copy below would not be
    // number 10.
    QVERIFY(!d->transfer()->duplicateSelection()); // nothing selected: nothing happens
    d->document()->setSelection({ItemKey(2)});
    QVERIFY(d->transfer()->duplicateSelection());
    const std::optional<ItemRecord> copy = m_fixture->item(m_scene, 10);
    QVERIFY(copy);
    // The original lies at 150, 300 and the copy 150 twips further both ways.
    QCOMPARE(placeOf(*copy), QPoint(300, 450));
    QCOMPARE(contentOf(*copy), contentOf(*m_fixture->item(m_scene, 2)));
    // The selection has moved from the original to its copy, which is what makes a repeated
    // duplicate start from the copy.
    QCOMPARE(d->document()->selection(), (ItemKeys{ItemKey(10)}));
    QCOMPARE(d->commands()->undoStack()->undoText(), u"Duplicate"_s);
    // Ctrl+D again duplicates the copy.
    QVERIFY(d->transfer()->duplicateSelection());
    // Counted from the first copy: 300 + 150 and 450 + 150. A duplicate of the original again
    // would lie at 300, 450, on top of the first.
    QCOMPARE(placeOf(*m_fixture->item(m_scene, 11)), QPoint(450, 600));
    QCOMPARE(d->commands()->undoStack()->count(), 2);
}

// Two ways to fail: bytes that cannot be decoded, and a row that decodes well but does not fit the
// target. In the second the left edge would be 32700 + 150 = 32850, above the limit of 32767.
void TestItemTransfer::refusedPastes_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("damaged payload") << ItemClipboard::encode({animation(1)}).left(40) << u"ends in the middle"_s;
    // 16-bit places: format 1 holds the first, not the copy 150 twips further.
    QTest::newRow("outside a format-1 file")
        << ItemClipboard::encode({hotspotItem(1, 32700, 0, 10, 10)}) << u"-32768 to 32767"_s;
}

void TestItemTransfer::refusedPastes()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, phrase);
    const QString old = m_fixture->path(u"old.zem"_s);
    // A new file in format 1, without items and with NewKey 1. Any trace of a refused paste is
    // easy to see against that.
    QVERIFY_OK(CreateSceneFile(ScenePath(old), 1));
    auto d = openScene(old);
    QVERIFY(d);
    // Not deleted here: setMimeData() hands the object to the clipboard, which then owns it.
    auto* data = new QMimeData;
    data->setData(ItemClipboard::mimeType(), payload);
    QGuiApplication::clipboard()->setMimeData(data);
    QVERIFY(!d->transfer()->paste());
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    // One message for the whole paste; its text must name the reason, not merely report a failure.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(phrase), qPrintable(shown[0].text));
    // Nothing written, no key taken, no step.
    QVERIFY(!m_fixture->item(old, 1));
    // The counter has to be unchanged as well. A paste that took its keys before checking the rows
    // would leave 2 here even though no row was written.
    QCOMPARE(*m_fixture->global(old).newKey, 1);
    QCOMPARE(d->commands()->undoStack()->count(), 0);
}

// One drop with a URL of each kind. It checks what kind of item each becomes, where it lies, which
// key it gets, and that one bad file does not stop the others.
void TestItemTransfer::dropMakesOneItemPerUrl()
{
    auto d = openScene(m_scene);
    QVERIFY(d);
    // Terminal=true and the %U in Exec are both there on purpose: the first changes the program
    // that is launched, the second must not reach the parameters.
    const QString entry = m_fixture->path(u"editor.desktop"_s);
    QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Terminal Top\nTerminal=true\n"
                             "Icon=utilities-terminal\nExec=top -d 5 %U\n"));
    // This entry has no Exec line, so there is nothing to launch. It makes no item and is named in
    // the message instead.
    const QString broken = m_fixture->path(u"broken.desktop"_s);
    QVERIFY(writeFile(broken, "[Desktop Entry]\nType=Application\nName=Broken\n"));
    const QString picture = m_fixture->writePicture(u"photo.png"_s, QSize(30, 20), Qt::red);
    const QString program = m_fixture->path(u"run.sh"_s);
    QVERIFY(writeFile(program, "#!/bin/sh\n", true));
    const QString notes = m_fixture->path(u"notes.txt"_s);
    QVERIFY(writeFile(notes, "hello\n"));

    const QList<QUrl> urls{QUrl::fromLocalFile(entry),   QUrl::fromLocalFile(broken),
                           QUrl::fromLocalFile(picture), QUrl::fromLocalFile(program),
                           QUrl::fromLocalFile(notes),   QUrl(u"https://example.org/a?b=c"_s)};
    // True although one of the six URLs fails: the drop counts as done when it has made items.
    QVERIFY(d->transfer()->dropUrls(urls, QPointF(300, 450)));

    // Keys 10 to 14 for the five that make items, placed left to right from the drop point.
    const std::optional<ItemRecord> anim = m_fixture->item(m_scene, 10);
    QVERIFY(anim);
    QCOMPARE(anim->itmType, std::optional<qint16>(qint16(ItemType::Animation)));
    QCOMPARE(placeOf(*anim), QPoint(300, 450));
    // 48 pixels of 15 twips each.
    QCOMPARE(anim->itmWidth, std::optional<qint32>(720));
    QCOMPARE(anim->itmTooltip, std::optional<QString>(u"Terminal Top"_s));
    QCOMPARE(anim->itmAction, std::optional<qint16>(qint16(ItemAction::Launch)));
    // For a terminal program the emulator becomes the launch path, and the entry's own command
    // moves into the parameters after -e, with %U removed.
    QCOMPARE(anim->itmLaunchPath, std::optional<QString>(u"x-terminal-emulator"_s));
    QCOMPARE(anim->itmLaunchParams, std::optional<QString>(u"-e top -d 5"_s));
    QCOMPARE(anim->itmLaunchStyle, std::optional<qint16>(1));
    // All three slots are embedded and carry no path, so the item does not depend on an icon file
    // that may later move.
    for (int slot = 0; slot < 3; ++slot) {
        const PictureSlot s = anim->pictureSlot(slot);
        QCOMPARE(s.embedded, std::optional<bool>(true));
        QVERIFY(!s.path);
        QCOMPARE(imageOf(s.picture).size(), QSize(48, 48));
    }
    // The three pictures differ in brightness: the H slot is lighter than the inactive one and the
    // L slot darker. Only the order is checked, not the amount.
    const int inactive = brightness(imageOf(anim->itmPicture));
    QVERIFY(brightness(imageOf(anim->itmHPicture)) > inactive);
    QVERIFY(brightness(imageOf(anim->itmLPicture)) < inactive);

    // Key 11 comes directly after 10, although the broken entry stood between the two URLs: a file
    // that fails takes neither a key nor a place in the row.
    const std::optional<ItemRecord> pic = m_fixture->item(m_scene, 11);
    QVERIFY(pic);
    QCOMPARE(pic->itmType, std::optional<qint16>(qint16(ItemType::Picture)));
    // A dropped picture is linked, unlike the icons above: its path is stored and the bytes stay
    // unset.
    QCOMPARE(pic->itmPicEmbedded, std::optional<bool>(false));
    QCOMPARE(pic->itmPath, std::optional<QString>(picture));
    QVERIFY(!pic->itmPicture);
    // The left edge follows from the item before: its left 300, its width 720 and a gap of 150,
    // together 1170. The size checked next is the picture's own, 30 x 20 pixels times 15.
    QCOMPARE(placeOf(*pic), QPoint(300 + 720 + 150, 450));
    QCOMPARE(QSize(*pic->itmWidth, *pic->itmHeight), QSize(450, 300));
    QCOMPARE(pic->itmLaunchPath, std::optional<QString>(QString()));

    // A program, a document and a web address are treated alike: an embedded 48-pixel icon and a
    // launch path that is the target itself. The address keeps its query part.
    const QList<std::pair<qint32, QString>> launchers{{12, program}, {13, notes}, {14, u"https://example.org/a?b=c"_s}};
    for (const auto& [key, target] : launchers) {
        const std::optional<ItemRecord> row = m_fixture->item(m_scene, key);
        QVERIFY(row);
        QCOMPARE(row->itmType, std::optional<qint16>(qint16(ItemType::Picture)));
        QCOMPARE(row->itmPicEmbedded, std::optional<bool>(true));
        QCOMPARE(imageOf(row->itmPicture).size(), QSize(48, 48));
        QCOMPARE(row->itmLaunchPath, std::optional<QString>(target));
        QCOMPARE(row->itmLaunchParams, std::optional<QString>(QString()));
        QCOMPARE(row->itmAction, std::optional<qint16>(qint16(ItemAction::Launch)));
    }
    QVERIFY(!m_fixture->item(m_scene, 15));
    // Five items used 10 to 14, so the counter stands at 15; the failed URL left no gap.
    QCOMPARE(*m_fixture->global(m_scene).newKey, 15);

    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(broken), qPrintable(shown[0].text));

    QCOMPARE(d->commands()->undoStack()->count(), 1);
    QCOMPARE(d->commands()->undoStack()->undoText(), u"Drop"_s);
    QCOMPARE(d->document()->selection(), (ItemKeys{ItemKey(10), ItemKey(11), ItemKey(12), ItemKey(13), ItemKey(14)}));
    // One undo takes away all five items, of whatever kind they are.
    d->commands()->undoStack()->undo();
    for (qint32 key = 10; key <= 14; ++key)
        QVERIFY(!m_fixture->item(m_scene, key));
}

void TestItemTransfer::desktopEntryIconFromItsFile()
{
    auto d = openScene(m_scene);
    QVERIFY(d);
    // An icon given as a file, smaller than 48 pixels: in the middle of the square, unscaled; a long
    // name is cut to what a tooltip holds.
    const QString icon = m_fixture->writePicture(u"icon.png"_s, QSize(30, 20), Qt::red);
    const QString entry = m_fixture->path(u"own.desktop"_s);
    // 300 characters, more than the 255 that remain after the cut.
    const QByteArray name = QString(300, u'n').toUtf8();
    QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=" + name + "\nIcon=" + icon.toUtf8() +
                                 "\nExec=sh -c true\n"));
    QVERIFY(d->transfer()->dropUrls({QUrl::fromLocalFile(entry)}, QPointF(0, 0)));
    const ItemRecord row = *m_fixture->item(m_scene, 10);
    const QImage inactive = imageOf(row.itmPicture);
    QCOMPARE(inactive.size(), QSize(48, 48));
    // The 30 x 20 icon is centred in the 48-pixel square, with (48 - 30) / 2 = 9 pixels free at
    // each side and 14 above and below. The middle is therefore red, while the corner at 2, 2
    // stays transparent.
    QCOMPARE(inactive.pixelColor(24, 24), QColor(Qt::red));
    QCOMPARE(inactive.pixelColor(2, 2).alpha(), 0);
    QCOMPARE(row.itmTooltip->size(), 255);
    // Without Terminal=true the first word of Exec is the launch path itself and the rest become
    // the parameters.
    QCOMPARE(row.itmLaunchPath, std::optional<QString>(u"sh"_s));
    QCOMPARE(row.itmLaunchParams, std::optional<QString>(u"-c true"_s));
}

// Opening a FIFO for reading blocks until someone opens it for writing. A drop that did so would
// freeze the window, so the kind of file has to be known before it is read.
void TestItemTransfer::dropsThatMustNotWait()
{
    // FIFOs where a drop would read: named like an entry, and named as an entry's icon, by path and
    // by a theme name that climbs out of the theme's folders. Nothing waits for a writer.
    auto d = openScene(m_scene);
    QVERIFY(d);
    // mkfifo() takes the bytes of the file name, hence encodeName(); the same bytes go into the
    // Icon line of the entry below.
    const QByteArray fifoEntry = QFile::encodeName(m_fixture->path(u"pipe.desktop"_s));
    const QByteArray fifoIcon = QFile::encodeName(m_fixture->path(u"pipe.png"_s));
    for (const QByteArray& fifo : {fifoEntry, fifoIcon})
        QCOMPARE(::mkfifo(fifo.constData(), 0644), 0);
    const QString byPath = m_fixture->path(u"by-path.desktop"_s);
    QVERIFY(
        writeFile(byPath, "[Desktop Entry]\nType=Application\nName=By Path\nIcon=" + fifoIcon + "\nExec=sh -c true\n"));
    // The icon name climbs to the root and then follows the FIFO's absolute path. chopped(4) takes
    // off ".png", because a theme icon is named without its extension.
    const QString byName = m_fixture->path(u"by-name.desktop"_s);
    QVERIFY(writeFile(byName, "[Desktop Entry]\nType=Application\nName=By Name\nIcon=../../../../../.." +
                                  fifoIcon.chopped(4) + "\nExec=sh -c true\n"));
    // A picture larger than the square shrinks into it.
    const QString big = m_fixture->writePicture(u"big.png"_s, QSize(100, 50), Qt::blue);
    const QString large = m_fixture->path(u"large.desktop"_s);
    QVERIFY(writeFile(large,
                      "[Desktop Entry]\nType=Application\nName=Large\nIcon=" + big.toUtf8() + "\nExec=sh -c true\n"));

    // Set up once the FIFOs exist and before the drop begins. released() must still be false
    // afterwards, as the sign that no read had to be freed from its wait.
    test::FifoGuard guard({fifoEntry, fifoIcon});
    // Five URLs, three items: the pipe and the device are refused, so the entries by path, by name
    // and with the large icon get keys 10, 11 and 12. Reading /dev/zero would never come to an
    // end.
    const QList<QUrl> urls{QUrl::fromLocalFile(QFile::decodeName(fifoEntry)), QUrl::fromLocalFile(byPath),
                           QUrl::fromLocalFile(byName), QUrl::fromLocalFile(u"/dev/zero"_s),
                           QUrl::fromLocalFile(large)};
    QVERIFY(d->transfer()->dropUrls(urls, QPointF(0, 0)));
    QVERIFY(!guard.released());

    // An unusable icon does not cost the entry its item; a picture of the usual size takes its
    // place.
    for (qint32 key : {10, 11}) {
        const std::optional<ItemRecord> row = m_fixture->item(m_scene, key);
        QVERIFY(row);
        QCOMPARE(imageOf(row->itmPicture).size(), QSize(48, 48));
    }
    const QImage shrunk = imageOf(m_fixture->item(m_scene, 12)->itmPicture);
    QCOMPARE(shrunk.size(), QSize(48, 48));
    // The 100 x 50 picture keeps its proportions and becomes 48 x 24, which fills rows 12 to 35 of
    // the square. Row 24 is blue and row 5 lies above it.
    QCOMPARE(shrunk.pixelColor(24, 24), QColor(Qt::blue));
    QCOMPARE(shrunk.pixelColor(24, 5).alpha(), 0); // 48 x 24 in the middle
    QVERIFY(!m_fixture->item(m_scene, 13));
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    // Both refusals share one box, so a drop of many bad files does not open one after another.
    QCOMPARE(shown.size(), 1);
    // Either wording will do; what matters is that the message names the file and says that it is
    // a pipe.
    QVERIFY2(shown[0].text.contains(u"pipe.desktop\" cannot be read: it is a named pipe, not a file."_s) ||
                 shown[0].text.contains(u"pipe.desktop\" cannot be used: it is a named pipe, not a file."_s),
             qPrintable(shown[0].text));
    QVERIFY2(shown[0].text.contains(u"\"/dev/zero\" cannot be used: it is a device, not a file."_s),
             qPrintable(shown[0].text));
}

void TestItemTransfer::dropsWrapAtTheWindowEdge()
{
    auto d = openScene(m_scene);
    QVERIFY(d);
    // The places below hold only for this width, so a changed default window fails here, with a
    // clear cause, and not in the list of places.
    QCOMPARE(d->sceneTwips().width(), 5205.0); // the default window
    const QUrl picture = QUrl::fromLocalFile(m_fixture->writePicture(u"tile.png"_s, QSize(30, 20), Qt::red));
    // The same picture ten times: each URL makes an item of its own, and repeated ones are not
    // merged.
    QVERIFY(d->transfer()->dropUrls(QList<QUrl>(10, picture), QPointF(300, 450)));
    // 450 twips wide with 150 between: eight fit before the edge, the ninth starts a new row.
    QList<QPoint> places;
    for (qint32 key = 10; key < 20; ++key)
        places << placeOf(*m_fixture->item(m_scene, key));
    // Items start 600 twips apart, so the eighth lies at 300 + 7 x 600 = 4500 and ends at 4950.
    // The ninth would end at 5550, past 5205, and goes back to the left of the drop point, one
    // height and one gap lower: 450 + 300 + 150 = 900.
    QCOMPARE(places.mid(6), (QList<QPoint>{{3900, 450}, {4500, 450}, {300, 900}, {900, 900}}));
    QCOMPARE(d->commands()->undoStack()->count(), 1);
}

// Sends real Qt events to the window instead of calling dropUrls(), so accepting, the choice of
// action and the conversion from pixels to twips are covered too.
void TestItemTransfer::dropEventsReachTheSurface()
{
    auto d = openScene(m_scene);
    QVERIFY(d);
    const QString picture = m_fixture->writePicture(u"drop.png"_s, QSize(10, 10), Qt::blue);
    // The events only point to this object, so it has to live until the last of them has been
    // handled.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(picture)});
    // Over the canvas, 20 x 30 pixels in from its corner.
    const QPointF at = d->canvas()->mapTo(d.get(), QPointF(20, 30));

    QMimeData text;
    text.setText(u"just text"_s);
    QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.get(), &refused);
    QVERIFY(!refused.isAccepted());

    // Only a move offered: refused, or the file manager would delete the file.
    QDragEnterEvent moveOnly(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.get(), &moveOnly);
    QVERIFY(!moveOnly.isAccepted());

    // A move proposed (Shift held in a file manager) becomes a copy.
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(d.get(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    // Here copying is not on offer, but linking is; that is taken instead, and the move is still
    // passed over.
    QDropEvent drop(at, Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(d.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::LinkAction);
    // Polls instead of checking once, as the item need not be there yet when sendEvent() returns.
    QTRY_VERIFY(m_fixture->item(m_scene, 10));
    const ItemRecord row = *m_fixture->item(m_scene, 10);
    // 20 and 30 pixels from the canvas corner are 300 and 450 twips.
    QCOMPARE(placeOf(row), QPoint(300, 450));
    QCOMPARE(row.itmPath, std::optional<QString>(picture));
}

void TestItemTransfer::namesThatAreNotUtf8()
{
    auto d = openScene(m_scene);
    QVERIFY(d);
    // Latin-1 names, as an old archive leaves them. A desktop entry is read now and embedded, so its
    // name does not matter; a linked picture's name would have to be stored, which UTF-8 text cannot.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_fixture->path(u"x"_s)).absolutePath());
    // The single byte E9 is an accented letter in Latin-1 but not a valid sequence in UTF-8.
    const QByteArray picture = folder + "/caf\xe9.png";
    const QByteArray entry = folder + "/caf\xe9.desktop";
    const QByteArray png = SceneFixture::pictureBytes(QSize(4, 4), Qt::red);
    const QByteArray desktop = "[Desktop Entry]\nType=Application\nName=Cafe\nExec=sh -c true\n";
    for (const auto& [path, content] : {std::pair{picture, png}, std::pair{entry, desktop}}) {
        // Written through the C library, which takes the raw bytes; a QString path could not carry
        // this name unchanged.
        FILE* f = std::fopen(path.constData(), "wb");
        QVERIFY(f);
        QCOMPARE(std::fwrite(content.constData(), 1, size_t(content.size()), f), size_t(content.size()));
        std::fclose(f);
    }
    // The bytes are percent-encoded one by one, giving %E9, while the slashes are kept so that the
    // path keeps its folders.
    const auto url = [](const QByteArray& path) { return QUrl::fromEncoded("file://" + path.toPercentEncoding("/")); };
    QVERIFY(d->transfer()->dropUrls({url(picture), url(entry)}, QPointF(0, 0)));
    // The picture comes first in the drop but is refused without taking a key, so the entry gets
    // 10.
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 10);
    QVERIFY(row);
    QCOMPARE(row->itmTooltip, std::optional<QString>(u"Cafe"_s));
    QVERIFY(!m_fixture->item(m_scene, 11));
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(u"not UTF-8"_s), qPrintable(shown[0].text));
    // QTemporaryDir cannot remove names it cannot decode.
    for (const QByteArray& path : {picture, entry})
        QCOMPARE(::unlink(path.constData()), 0);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestItemTransfer)
#include "tst_itemtransfer.moc"
