// "Item Properties" Save: the key a new item takes, the fields each kind of item writes, the three
// ways an edited picture slot is saved, and what happens when a save cannot be done.

#include "editor/ColourSwatch.h"
#include "editor/Designmode.h"
#include "editor/ItemValues.h"
#include "editor/TimeDateFormats.h"
#include "editor/itmprop.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "tests/editor/DialogTestSupport.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Compared as a whole, so a change of wording in the dialog has to be repeated here.
const QString kWarning = u"Embedded picture will be removed if you save these changes..."_s;

// Reduces the records to their texts in the order shown. Comparing with an empty list then proves
// that no message appeared, and a failure prints the texts.
QStringList texts(const QList<MessageBox::Record>& records)
{
    QStringList result;
    for (const MessageBox::Record& r : records)
        result << r.text;
    return result;
}

// Removes the row straight from the store, without telling the design window, as if something else
// had deleted it. An error counts as false and so fails the check; the check leaves just this
// helper, and the calling test runs on.
void deleteRow(SceneFixture& fixture, const QString& scene, qint32 key)
{
    QCOMPARE(fixture.open(scene)->deleteItem(key).valueOr(false), true);
}

// A file that cannot be opened gives empty bytes, so a comparison with real picture data fails
// instead of crashing.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The row a new hotspot placed at (1500, 900) and saved untouched leaves, field by field.
QStringList untouchedHotspotAt1500x900()
{
    // The order must match describeRow, since the lists are compared whole. "<null>" marks a field
    // that was not written, and two quotes mark one written as empty text: a launch action writes
    // its path and parameters even when the boxes are empty.
    return {u"ItmTop=900"_s,
            u"ItmLeft=1500"_s,
            u"ItmWidth=1000"_s,
            u"ItmHeight=1000"_s,
            u"Key=1"_s,
            u"ItmTooltip=\"\""_s,
            u"ItmType=0"_s,
            u"ItmAction=0"_s,
            u"ItmPicEmbedded=<null>"_s,
            u"ItmPicture=<null>"_s,
            u"ItmPath=<null>"_s,
            u"ItmString=<null>"_s,
            u"ItmHPicEmbedded=<null>"_s,
            u"ItmHPicture=<null>"_s,
            u"ItmHPath=<null>"_s,
            u"ItmLPicEmbedded=<null>"_s,
            u"ItmLPicture=<null>"_s,
            u"ItmLPath=<null>"_s,
            u"ItmTextColor=<null>"_s,
            u"ItmHTextColor=<null>"_s,
            u"ItmFont=<null>"_s,
            u"ItmLaunchPath=\"\""_s,
            u"ItmLaunchParams=\"\""_s,
            u"ItmLaunchStyle=1"_s,
            u"ItmPassword=<null>"_s};
}

// Puts the fixture folder in place of "%1" in the picture path boxes.
void expandPaths(itmprop* d, const QString& dir)
{
    // Data functions run before init has made the fixture, so they cannot know its folder and
    // write "%1" instead. This must run after the setup and before Save. Slots checked for
    // embedding hold the unexpanded path until then, so these tests count on the file being read
    // at Save, not when the box is checked.
    for (int i = 1; i <= 4; ++i)
        d->Text1(i)->setText(d->Text1(i)->text().replace(u"%1"_s, dir));
}

// How a test sets up the dialog before Save.
using Setup = std::function<void(itmprop*)>;

} // namespace

// Sets up the dialog as a user would, presses Save and then checks three places: the row in the
// scene file, the NewKey counter and the elements on the design surface. A test first adds any
// rows it needs, because openAdd and openEdit load the design window on first use and later
// openings share it. Save is always driven through the helper save, and elementOf finds the
// resulting element by its key. Messages are collected with takeRecords, which empties the list,
// so each check covers what came since the previous one.
class TestItmpropSave : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void keysFromNewKey();
    void newHotspotStoresOnlyItsFields();
    void untouchedTextItem();
    void newItems_data();
    void newItems();
    void newEmbeddedPicture();
    void actions_data();
    void actions();
    void editEmbeddedPicture();
    void editSlots();
    void untouchedAnimationLeavesTheSurface();
    void newAnimationShowsOnlyItsInactivePicture();
    void modeComesFromItsArgument();
    void editActionKeepsOldLaunchFields();
    void editTimeDateFormat_data();
    void editTimeDateFormat();
    void refusedSaves_data();
    void refusedSaves();
    void refusedUpdateInEditMode();
    void rowGoneBeforeSave();
    void cancelWritesNothing();

private:
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    // Called by openAdd and openEdit when no window exists yet. A test calls it directly when the
    // surface must be loaded before it changes something on disk.
    void openSurface();
    std::unique_ptr<itmprop> openAdd(float x = 300, float y = 450);
    std::unique_ptr<itmprop> openEdit(qint32 key);
    // Save, and the design window showing what it wrote, as the menu command does.
    void save(itmprop* dialog);
    // The element belongs to the surface, so the pointer is just borrowed. Null means that no
    // element carries the key.
    const CanvasElement* elementOf(Family family, qint32 key);
    // Does not check for null, so callers verify the element first.
    QRectF twipsOf(const CanvasElement* e) const
    {
        return m_designmode->surface()->twipsGeometry(Family(e->family()), qint16(e->index()));
    }
    QString picture(const QString& name, const QSize& size, const QColor& colour);

    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
    // Stays null until the first dialog is opened, which lets a test put rows in the scene before
    // they are loaded.
    std::unique_ptr<Designmode> m_designmode;
};

void TestItmpropSave::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    // In test mode the answers come from queueFont and queueColor, so a picker button can be
    // pressed without anyone at the screen.
    FontDialog::setTestMode(true);
    ColorDialog::setTestMode(true);
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    // Only the path is set here. The design window is left to openSurface, so that rows added by
    // the test are in the file when it loads.
    context().ScenePath = ScenePath(m_scene);
}

void TestItmpropSave::cleanup()
{
    // Closed before the environment and the fixture go, because it still refers to the context and
    // the scene file. Resetting is harmless in a test that never opened it.
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

void TestItmpropSave::openSurface()
{
    m_designmode = std::make_unique<Designmode>(context());
    QVERIFY(m_designmode->Form_Load());
    // Drops whatever loading the scene may have reported, such as linked pictures that are not
    // there, so that a test counts just the dialog's own messages.
    MessageBox::takeRecords();
}

// The position is in twips, and a saved item takes it as its left and top. Null means Form_Load
// refused; otherwise the caller owns the dialog.
std::unique_ptr<itmprop> TestItmpropSave::openAdd(float x, float y)
{
    if (!m_designmode)
        openSurface();
    auto dialog = std::make_unique<itmprop>(context(), ItemDialogMode::add(x, y), m_designmode.get());
    if (!dialog->Form_Load())
        return nullptr;
    return dialog;
}

void TestItmpropSave::save(itmprop* dialog)
{
    // Save writes through the document, which shows what it wrote.
    dialog->Command2_Click(0);
}

const CanvasElement* TestItmpropSave::elementOf(Family family, qint32 key)
{
    for (qint16 index : m_designmode->surface()->indices(family)) {
        const CanvasElement* e = m_designmode->surface()->element(family, index);
        // Index 0 is skipped even if its tag should match. Tags hold the key as text, so the
        // number is converted for the comparison. The mouse-over and activate elements of a new
        // animation have empty tags and must be reached by the index of their main element
        // instead.
        if (index != 0 && e && e->tag() == QString::number(key))
            return e;
    }
    return nullptr;
}

std::unique_ptr<itmprop> TestItmpropSave::openEdit(qint32 key)
{
    if (!m_designmode)
        openSurface();
    context().DialogReady = false; // as "Properties..." leaves it
    // The key travels inside the mode, not through CurrentKey, which is why
    // modeComesFromItsArgument can change CurrentKey while a dialog is open.
    const ItemDialogMode mode = ItemDialogMode::edit(ItemKey(key));
    auto dialog = std::make_unique<itmprop>(context(), mode, m_designmode.get());
    if (!dialog->Form_Load())
        return nullptr;
    return dialog;
}

// Returns the full path of the file. Writing the same name again replaces the picture, which
// untouchedAnimationLeavesTheSurface uses to change a file after it was loaded.
QString TestItmpropSave::picture(const QString& name, const QSize& size, const QColor& colour)
{
    return m_fixture->writePicture(name, size, colour);
}

void TestItmpropSave::keysFromNewKey()
{
    // NewKey starts at 1: the first pass stores key 1 and leaves 2, the second stores key 2 and
    // leaves 3.
    for (qint32 expected : {1, 2}) {
        std::unique_ptr<itmprop> d = openAdd();
        QVERIFY(d);
        // The spy has to exist before Save, since it records just the signals sent after it was
        // made.
        QSignalSpy accepted(d.get(), &QDialog::accepted);
        save(d.get());
        QCOMPARE(accepted.size(), 1);
        QVERIFY(m_fixture->item(m_scene, expected));
        QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(expected + 1));
        // No type tab was chosen, so the item is a hotspot, and hotspots live among the objimage
        // elements.
        QVERIFY(elementOf(Family::objimage, expected));
    }
    // A deleted highest key is not handed out again.
    deleteRow(*m_fixture, m_scene, 2);
    std::unique_ptr<itmprop> d = openAdd();
    QVERIFY(d);
    save(d.get());
    // After the deletion the highest key left is 1. Counting up from that would give 2 again,
    // while the counter gives 3 and moves on to 4.
    QVERIFY(m_fixture->item(m_scene, 3));
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(4));
}

void TestItmpropSave::newHotspotStoresOnlyItsFields()
{
    std::unique_ptr<itmprop> d = openAdd(1500, 900);
    QVERIFY(d);
    save(d.get());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 1);
    QVERIFY(row);
    // The whole row is compared, so a field written by mistake fails as surely as a wrong value.
    QCOMPARE(describeRow(*row), untouchedHotspotAt1500x900());
    const CanvasElement* e = elementOf(Family::objimage, 1);
    QVERIFY(e);
    // The 1000 by 1000 size in the row is also the size on the surface, in the same unit.
    QCOMPARE(twipsOf(e), QRectF(1500, 900, 1000, 1000));
    QVERIFY(e->isVisible());
    QCOMPARE(m_designmode->document()->imageCount(), qint16(1));
}

void TestItmpropSave::untouchedTextItem()
{
    std::unique_ptr<itmprop> d = openAdd(150, 300);
    QVERIFY(d);
    // In add mode the current type tab decides the type of the new item.
    d->tabstrip()->setCurrentIndex(int(ItemType::Text));
    // Read before Save, so the stored font is compared with what the dialog showed and not with a
    // fixed name that may differ between machines.
    const QFont font = d->fontbox()->font();
    save(d.get());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 1);
    QVERIFY(row);
    QCOMPARE(row->itmType, std::optional<qint16>(3));
    QCOMPARE(row->itmString, std::optional<QString>(u"Sample Text"_s));
    // As unsigned 32-bit values the two default colours are 0x80000007 for the text and 0x8000000E
    // for the mouse-over text.
    QCOMPARE(row->itmTextColor, std::optional<QString>(u"-2147483641"_s));
    QCOMPARE(row->itmHTextColor, std::optional<QString>(u"-2147483634"_s));
    QCOMPARE(row->itmFont, std::optional<QString>(composeFontSpec(fontSpecOf(font))));
    const QStringList parts = row->itmFont->split(u'|');
    QCOMPARE(parts.size(), 6);
    QCOMPARE(parts[0], font.family());
    QCOMPARE(parts[3].toDouble(), font.pointSizeF()); // "." as the separator
    QCOMPARE((QSize(row->itmWidth.value_or(0), row->itmHeight.value_or(0))), QSize(2200, 255));

    const CanvasElement* e = elementOf(Family::objlabel, 1);
    QVERIFY(e);
    QCOMPARE(e->text(), u"Sample Text"_s);
    QCOMPARE(twipsOf(e), QRectF(150, 300, 2200, 255));
    QCOMPARE(e->font().family(), font.family());
    QCOMPARE(m_designmode->document()->labelCount(), qint16(1));
}

void TestItmpropSave::newItems_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("expected"); // fields that differ from an untouched hotspot's; "%1" the folder

    // The file does not exist, yet the save succeeds, because a linked path is stored without
    // being needed. The blanks at both ends stay in the path.
    QTest::newRow("picture by path, as typed")
        << Setup([](itmprop* d) {
               d->tabstrip()->setCurrentIndex(1);
               d->Text1(1)->setText(u" %1/none.png "_s);
           })
        << QStringList{u"ItmWidth=10"_s, u"ItmHeight=10"_s, u"ItmType=1"_s, u"ItmPicEmbedded=False"_s,
                       u"ItmPath=\" %1/none.png \""_s};
    // The row keeps 10 by 10 although blue.png is 6 by 4 pixels. The embedded slot writes flag and
    // bytes but leaves its path Null, and the empty activate slot writes False and empty text.
    QTest::newRow("animation, mouse-over embedded") << Setup([](itmprop* d) {
        d->tabstrip()->setCurrentIndex(2);
        d->Text1(2)->setText(u"%1/blue.png"_s);
        d->Text1(3)->setText(u"%1/red.png"_s);
        d->Check1(3)->setChecked(true);
        d->Text1(4)->setText(QString());
    })
                                                    << QStringList{u"ItmWidth=10"_s,
                                                                   u"ItmHeight=10"_s,
                                                                   u"ItmType=2"_s,
                                                                   u"ItmPicEmbedded=False"_s,
                                                                   u"ItmPath=\"%1/blue.png\""_s,
                                                                   u"ItmHPicEmbedded=True"_s,
                                                                   u"ItmHPicture=red"_s,
                                                                   u"ItmLPicEmbedded=False"_s,
                                                                   u"ItmLPath=\"\""_s};
    // Three blanks are stored as empty text. Red is the low byte of a stored colour and blue the
    // third: QColor(255, 0, 0) gives 255 and QColor(0, 0, 255) gives 0xFF0000, or 16711680. Each
    // answer is queued before the button that asks for it is pressed.
    QTest::newRow("text of spaces, picked colours, tooltip trimmed")
        << Setup([](itmprop* d) {
               d->tabstrip()->setCurrentIndex(3);
               d->Text1(7)->setText(u"   "_s);
               ColorDialog::queueColor(QColor(255, 0, 0));
               d->Command1_Click(6);
               ColorDialog::queueColor(QColor(0, 0, 255));
               d->Command1_Click(7);
               FontDialog::queueFont(QFont(u"DejaVu Serif"_s, 12, QFont::Bold));
               d->Command1_Click(5);
               d->Text2()->setText(u"  Hello  "_s);
           })
        << QStringList{u"ItmWidth=2200"_s,
                       u"ItmHeight=255"_s,
                       u"ItmType=3"_s,
                       u"ItmTooltip=\"Hello\""_s,
                       u"ItmString=\"\""_s,
                       u"ItmTextColor=\"255\""_s,
                       u"ItmHTextColor=\"16711680\""_s,
                       u"ItmFont=\"DejaVu Serif|True|False|12|False|False\""_s};
    // Entry 16 is stored as its pattern, not as its number. The mouse-over colour is missing from
    // the expected fields because Time/Date does not write it.
    QTest::newRow("time/date, chosen format") << Setup([](itmprop* d) {
        d->tabstrip()->setCurrentIndex(4);
        d->Combo1(0)->setCurrentIndex(16);
        FontDialog::queueFont(QFont(u"DejaVu Sans"_s, 9));
        d->Command1_Click(8);
    })
                                              << QStringList{u"ItmWidth=2200"_s,
                                                             u"ItmHeight=255"_s,
                                                             u"ItmType=4"_s,
                                                             u"ItmString=\"hh:mm am/pm\""_s,
                                                             u"ItmTextColor=\"-2147483641\""_s,
                                                             u"ItmFont=\"DejaVu Sans|False|False|9|False|False\""_s};
}

void TestItmpropSave::newItems()
{
    QFETCH(Setup, setup);
    QFETCH(QStringList, expected);
    // The file "x" need not exist; its path is asked for just to get the folder.
    const QString dir = QFileInfo(m_fixture->path(u"x"_s)).path();
    // Must be on disk before Save, as the animation row links to it by name.
    const QString blue = picture(u"blue.png"_s, QSize(6, 4), Qt::blue);
    const QString red = picture(u"red.png"_s, QSize(5, 5), Qt::red);
    std::unique_ptr<itmprop> d = openAdd(1500, 900);
    QVERIFY(d);
    setup(d.get());
    // Comes after the setup has filled the boxes and before Save reads them.
    expandPaths(d.get(), dir);
    save(d.get());
    // Looks just for messages with "Nothing", the word of a refused save. Other messages do not
    // fail the test here.
    QCOMPARE(texts(MessageBox::takeRecords()).filter(u"Nothing"_s), QStringList());

    // The untouched hotspot's row, with the expected differences put in.
    QStringList want = untouchedHotspotAt1500x900();
    const QByteArray redBytes = fileBytes(red);
    // Builds the same text that describeRow gives for a picture: the byte count and the MD5 in
    // hexadecimal.
    const QString redText =
        u"<%1 bytes %2>"_s.arg(redBytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(redBytes, QCryptographicHash::Md5).toHex()));
    for (QString line : expected) {
        // The folder goes in first, then "ItmHPicture=red" becomes the size and hash of red.png.
        // The equals sign keeps the "/red" in a path from being replaced.
        line.replace(u"%1"_s, dir).replace(u"=red"_s, u'=' + redText);
        // The name is the part before the first equals sign. The line with that name is replaced
        // in place, which keeps the order describeRow uses.
        const QString name = line.section(u'=', 0, 0);
        for (QString& w : want) {
            if (w.section(u'=', 0, 0) == name)
                w = line;
        }
    }
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 1);
    QVERIFY(row);
    QCOMPARE(describeRow(*row), want);
    Q_UNUSED(blue);
}

void TestItmpropSave::newEmbeddedPicture()
{
    // A BMP: re-encoding would show as other bytes.
    const QString file = m_fixture->path(u"sky.bmp"_s);
    QImage sky(7, 4, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    QVERIFY(sky.save(file, "BMP"));
    std::unique_ptr<itmprop> d = openAdd(600, 300);
    QVERIFY(d);
    d->tabstrip()->setCurrentIndex(1);
    // The answer must be queued before the browse button of slot 1 is pressed, as the file dialog
    // takes it from there.
    FileDialog::queueFileName(file);
    d->Command1_Click(1);
    d->Check1(1)->setChecked(true);
    save(d.get());
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());

    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 1);
    QVERIFY(row);
    QCOMPARE(row->itmPicEmbedded, std::optional<bool>(true));
    QCOMPARE(row->itmPicture, std::optional<QByteArray>(fileBytes(file)));
    // A new embedded picture leaves the path Null. In edit mode an already stored path is kept
    // instead, as editSlots checks.
    QCOMPARE(row->itmPath, std::optional<QString>());
    const CanvasElement* e = elementOf(Family::objimage, 1);
    QVERIFY(e);
    QCOMPARE(e->picture().size(), QSize(7, 4));
    // One pixel is 15 twips here, so 7 by 4 pixels become 105 by 60.
    QCOMPARE(twipsOf(e), QRectF(600, 300, 105, 60)); // the picture's own size
}

void TestItmpropSave::actions_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("launchPath"); // "<null>" when not written
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("style");
    // List entry 1 is stored as style 6, so the entry number is not the value written. The inner
    // quotes belong to the text describeRow gives, and the blanks within them are kept.
    QTest::newRow("launch, minimized") << 0 << 1 << 0 << u"\" /bin/x \""_s << u"\" -a  b \""_s << u"6"_s;
    QTest::newRow("load a new scene") << 1 << 0 << 1 << u"\"/s/b.zem \""_s << u"<null>"_s << u"<null>"_s;
    QTest::newRow("unload current scene") << 1 << 1 << 2 << u"<null>"_s << u"<null>"_s << u"<null>"_s;
    QTest::newRow("switch scene") << 1 << 2 << 3 << u"\"/s/b.zem \""_s << u"<null>"_s << u"<null>"_s;
    // The entries of the system tab do not follow the action numbers: entries 0, 1 and 2 store
    // actions 6, 4 and 5.
    QTest::newRow("show run dialog") << 2 << 0 << 6 << u"<null>"_s << u"<null>"_s << u"<null>"_s;
    QTest::newRow("exit desktop") << 2 << 1 << 4 << u"<null>"_s << u"<null>"_s << u"<null>"_s;
    QTest::newRow("exit windows") << 2 << 2 << 5 << u"<null>"_s << u"<null>"_s << u"<null>"_s;
}

void TestItmpropSave::actions()
{
    QFETCH(int, tab);
    QFETCH(int, entry);
    QFETCH(int, action);
    QFETCH(QString, launchPath);
    QFETCH(QString, params);
    QFETCH(QString, style);
    std::unique_ptr<itmprop> d = openAdd();
    QVERIFY(d);
    // The action tab and the entry in that tab's list together decide the action, so both have to
    // be set.
    d->runtab()->setCurrentIndex(tab);
    // Every box filled: only those of the chosen action are written, exactly as they stand.
    d->Text1(0)->setText(u" /bin/x "_s);
    d->Text1(5)->setText(u" -a  b "_s);
    d->Text1(6)->setText(u"/s/b.zem "_s);
    // The entry means something different in each list, so it is set just in the one that belongs
    // to the tab.
    QComboBox* list = tab == 0 ? d->Combo2() : tab == 1 ? d->Combo3() : d->Combo4();
    list->setCurrentIndex(entry);
    save(d.get());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 1);
    QVERIFY(row);
    const QStringList lines = describeRow(*row);
    QVERIFY(lines.contains(u"ItmAction=%1"_s.arg(action)));
    // The whole line must match, so a trimmed blank or an empty text in place of Null fails.
    QVERIFY2(lines.contains(u"ItmLaunchPath="_s + launchPath), qPrintable(lines.join(u' ')));
    QVERIFY2(lines.contains(u"ItmLaunchParams="_s + params), qPrintable(lines.join(u' ')));
    QVERIFY2(lines.contains(u"ItmLaunchStyle="_s + style), qPrintable(lines.join(u' ')));
}

void TestItmpropSave::editEmbeddedPicture()
{
    const QByteArray stored = SceneFixture::pictureBytes(QSize(4, 4), Qt::green);
    // Path and bytes are both stored, so a save that rewrote or cleared either of them would show.
    ItemRecord item = pictureItem(4, 150, 150, u"/old/path.png"_s);
    item.itmPicEmbedded = true;
    item.itmPicture = stored;
    item.itmTooltip = u"tip"_s;
    m_fixture->addItem(m_scene, item);

    // Saved at once: the three picture fields stay exactly as they were.
    std::unique_ptr<itmprop> d = openEdit(4);
    QVERIFY(d);
    QCOMPARE(d->Text1(1)->text(), embeddedPlaceholder());
    // The placeholder still stands in the box, which means that the stored picture is kept. It
    // must not be taken for the name of a file to embed.
    save(d.get());
    std::optional<ItemRecord> row = m_fixture->item(m_scene, 4);
    QVERIFY(row);
    QCOMPARE(row->itmPicEmbedded, std::optional<bool>(true));
    QCOMPARE(row->itmPicture, std::optional<QByteArray>(stored));
    QCOMPARE(row->itmPath, std::optional<QString>(u"/old/path.png"_s));
    QCOMPARE(row->itmType, std::optional<qint16>(1));
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());

    // Unchecked: one warning, the box empties; checked again: nothing more. Unchecked once more and
    // saved: linked to what the box holds, the old bytes stay in the row.
    d = openEdit(4);
    QVERIFY(d);
    d->Check1(1)->setChecked(false);
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList{kWarning});
    QCOMPARE(d->Text1(1)->text(), QString());
    // The warning comes once for each opened dialog: checking the box and clearing it again adds
    // none.
    d->Check1(1)->setChecked(true);
    d->Check1(1)->setChecked(false);
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());
    save(d.get());
    row = m_fixture->item(m_scene, 4);
    QVERIFY(row);
    QCOMPARE(row->itmPicEmbedded, std::optional<bool>(false));
    // The box was emptied by the first clearing, so the link is saved as empty text and the old
    // path is gone from the row.
    QCOMPARE(row->itmPath, std::optional<QString>(QString()));
    QCOMPARE(row->itmPicture, std::optional<QByteArray>(stored));
}

void TestItmpropSave::editSlots()
{
    // An animation whose mouse-over picture alone is embedded.
    const QByteArray stored = SceneFixture::pictureBytes(QSize(4, 4), Qt::green);
    // The pictures differ in size, 6 by 4 and 5 by 5, so the size alone tells which one an element
    // shows.
    const QString blue = picture(u"blue.png"_s, QSize(6, 4), Qt::blue);
    const QString red = picture(u"red.png"_s, QSize(5, 5), Qt::red);
    ItemRecord item = pictureItem(3, 150, 150, blue);
    item.itmType = qint16(ItemType::Animation);
    item.itmHPicEmbedded = true;
    item.itmHPicture = stored;
    item.itmHPath = u"/kept.png"_s;
    item.itmLPicEmbedded = false;
    item.itmLPath = blue;
    m_fixture->addItem(m_scene, item);

    std::unique_ptr<itmprop> d = openEdit(3);
    QVERIFY(d);
    // An Animation is edited on tab 2, with slots 2, 3 and 4; the single Picture tab stays closed
    // to it.
    QVERIFY(d->tabstrip()->isTabEnabled(2) && !d->tabstrip()->isTabEnabled(1));
    // Inactive: linked anew to another file; mouse-over: placeholder kept; activate: newly embedded.
    d->Text1(2)->setText(red);
    d->Text1(4)->setText(blue);
    d->Check1(4)->setChecked(true);
    // One save covers the three cases: slot 2 gets a new link, slot 3 is left alone and slot 4
    // turns from a link into an embedded picture.
    save(d.get());
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 3);
    QVERIFY(row);
    QCOMPARE(row->itmPicEmbedded, std::optional<bool>(false));
    QCOMPARE(row->itmPath, std::optional<QString>(red));
    QCOMPARE(row->itmHPicEmbedded, std::optional<bool>(true));
    QCOMPARE(row->itmHPicture, std::optional<QByteArray>(stored));
    QCOMPARE(row->itmHPath, std::optional<QString>(u"/kept.png"_s));
    QCOMPARE(row->itmLPicEmbedded, std::optional<bool>(true));
    QCOMPARE(row->itmLPicture, std::optional<QByteArray>(fileBytes(blue)));
    QCOMPARE(row->itmLPath, std::optional<QString>(blue)); // the path field keeps its value
    // The extra parentheses are needed because the preprocessor would split the macro's arguments
    // at the comma between the braces.
    QCOMPARE((QList<std::optional<qint16>>{row->itmLeft, row->itmTop}),
             (QList<std::optional<qint16>>{qint16(150), qint16(150)}));
    // Each picture goes to its own element: the surface shows the new inactive picture, never the
    // activate picture in its place.
    const CanvasElement* e = elementOf(Family::objimage, 3);
    QVERIFY(e);
    QCOMPARE(e->picture().size(), QSize(5, 5));
    // The activate element shares the index of the main element in its own family, which is how
    // the two belong together.
    const CanvasElement* active = m_designmode->surface()->element(Family::objlimage, e->index());
    QVERIFY(active);
    QCOMPARE(active->picture().size(), QSize(6, 4));
    QVERIFY(!active->isVisible());
}

void TestItmpropSave::untouchedAnimationLeavesTheSurface()
{
    // Linked pictures: the inactive one there, the other two missing.
    const QString blue = picture(u"blue.png"_s, QSize(6, 4), Qt::blue);
    ItemRecord item = pictureItem(3, 150, 150, blue);
    item.itmType = qint16(ItemType::Animation);
    item.itmHPicEmbedded = false;
    item.itmHPath = m_fixture->path(u"gone-over.png"_s);
    item.itmLPath = m_fixture->path(u"gone-active.png"_s); // its flag Null: linked too
    m_fixture->addItem(m_scene, item);
    // Loaded now, while blue.png is still 6 by 4. openEdit finds the window and does not load it
    // again.
    openSurface();
    const CanvasElement* e = elementOf(Family::objimage, 3);
    QVERIFY(e);
    QCOMPARE(e->picture().size(), QSize(6, 4));
    // The file changes after loading: a save that reloaded the picture would show it.
    picture(u"blue.png"_s, QSize(9, 9), Qt::blue);

    std::unique_ptr<itmprop> d = openEdit(3);
    QVERIFY(d);
    save(d.get());
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());
    QVERIFY(d->saved());
    // No slot was touched, so none is reported as changed. The surface relies on this to leave its
    // pictures alone.
    QCOMPARE(d->saved()->changedSlots, (std::array<bool, 3>{false, false, false}));
    // The file now holds 9 by 9 pixels, so 6 by 4 proves that it was not read again. The pointer
    // from before the save is still used, so the element must not have been replaced either.
    QCOMPARE(e->picture().size(), QSize(6, 4));
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 3);
    QVERIFY(row);
    QCOMPARE(row->itmPath, item.itmPath);
    QCOMPARE(row->itmHPath, item.itmHPath);
    QCOMPARE(row->itmLPath, item.itmLPath);
    QCOMPARE(row->itmLPicEmbedded, std::optional<bool>(false)); // unchecked writes the flag
}

void TestItmpropSave::newAnimationShowsOnlyItsInactivePicture()
{
    const QString blue = picture(u"blue.png"_s, QSize(6, 4), Qt::blue);
    const QString red = picture(u"red.png"_s, QSize(5, 5), Qt::red);
    std::unique_ptr<itmprop> d = openAdd(600, 300);
    QVERIFY(d);
    d->tabstrip()->setCurrentIndex(int(ItemType::Animation));
    d->Text1(2)->setText(blue);
    // The missing file is just linked. Had its box been checked, Save would have to read it and
    // would refuse.
    d->Text1(3)->setText(m_fixture->path(u"missing.png"_s));
    d->Text1(4)->setText(red);
    d->Check1(4)->setChecked(true);
    save(d.get());
    // The missing mouse-over picture is not looked for: nothing shows it yet.
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());
    QVERIFY(m_fixture->item(m_scene, 1));

    const CanvasElement* main = elementOf(Family::objimage, 1);
    QVERIFY(main);
    // The 6 by 4 pixels of the inactive picture at 15 twips each give 90 by 60.
    QCOMPARE(twipsOf(main), QRectF(600, 300, 90, 60));
    QVERIFY(main->isVisible());
    for (Family state : {Family::objhimage, Family::objlimage}) {
        const CanvasElement* e = m_designmode->surface()->element(state, main->index());
        QVERIFY(e);
        QCOMPARE(twipsOf(e), QRectF(600, 300, 375, 375)); // the template's size, at the place
        QVERIFY(e->canvasPicture().isNull());
        QVERIFY(e->tag().isEmpty());
        QVERIFY(!e->isVisible());
    }
    // The count is of items: the three elements of one animation count as one.
    QCOMPARE(m_designmode->document()->imageCount(), qint16(1));
}

void TestItmpropSave::modeComesFromItsArgument()
{
    // Whatever a menu left in CurrentKey, the dialog does what it was opened for.
    m_fixture->addItem(m_scene, textItem(6, 300, 300, u"before"_s));
    std::unique_ptr<itmprop> edit = openEdit(6);
    QVERIFY(edit);
    // A dialog that looked here to tell editing from adding would now store a new item.
    context().CurrentKey.reset();
    QCOMPARE(edit->Text1(7)->text(), u"before"_s);
    edit->Text1(7)->setText(u"after"_s);
    save(edit.get());
    QCOMPARE(m_fixture->item(m_scene, 6)->itmString, std::optional<QString>(u"after"_s));
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(1)); // no key taken
    QCOMPARE(elementOf(Family::objlabel, 6)->text(), u"after"_s);

    std::unique_ptr<itmprop> add = openAdd(150, 150);
    QVERIFY(add);
    // The reverse case: a key is set while an add dialog is open, and row 6 must come through
    // unchanged.
    context().CurrentKey = ItemKey(6);
    save(add.get());
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(2));
    QVERIFY(m_fixture->item(m_scene, 1));
    QCOMPARE(m_fixture->item(m_scene, 6)->itmString, std::optional<QString>(u"after"_s));
    QVERIFY(elementOf(Family::objimage, 1));
}

void TestItmpropSave::editActionKeepsOldLaunchFields()
{
    ItemRecord item = hotspotItem(2, 0, 0, 300, 300);
    item.itmAction = 0;
    item.itmLaunchPath = u"/bin/true"_s;
    item.itmLaunchParams = u"-x"_s;
    item.itmLaunchStyle = 3;
    m_fixture->addItem(m_scene, item);
    std::unique_ptr<itmprop> d = openEdit(2);
    QVERIFY(d);
    d->runtab()->setCurrentIndex(1);
    // Entry 1 of the scene list closes the scene, action 2, which has no use for path, parameters
    // or style.
    d->Combo3()->setCurrentIndex(1);
    d->Text2()->setText(u" bye "_s);
    save(d.get());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 2);
    QVERIFY(row);
    QCOMPARE(row->itmAction, std::optional<qint16>(2));
    // In a new row these fields would be Null. An edit writes just the fields of the chosen
    // action, so the old launch values stay in the row.
    QCOMPARE(row->itmLaunchPath, item.itmLaunchPath);
    QCOMPARE(row->itmLaunchParams, item.itmLaunchParams);
    QCOMPARE(row->itmLaunchStyle, item.itmLaunchStyle);
    QCOMPARE(row->itmTooltip, std::optional<QString>(u"bye"_s));
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(1)); // no key is taken in edit mode
}

void TestItmpropSave::editTimeDateFormat_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("saved");
    QTest::newRow("lower case am/pm") << u"hh:mm am/pm"_s << 16 << u"hh:mm am/pm"_s;
    // A pattern that is not in the list opens on entry 4, and even an untouched save then replaces
    // it with that entry's "ddddd".
    QTest::newRow("unknown pattern") << u"yyyy-mm-dd"_s << 4 << u"ddddd"_s;
}

void TestItmpropSave::editTimeDateFormat()
{
    QFETCH(QString, stored);
    QFETCH(int, entry);
    QFETCH(QString, saved);
    ItemRecord item = textItem(9, 300, 300, stored);
    item.itmType = qint16(ItemType::TimeDate);
    m_fixture->addItem(m_scene, item);
    std::unique_ptr<itmprop> d = openEdit(9);
    QVERIFY(d);
    QCOMPARE(d->Combo1(0)->currentIndex(), entry);
    save(d.get());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 9);
    QVERIFY(row);
    QCOMPARE(row->itmString, std::optional<QString>(saved));
    QCOMPARE(row->itmType, std::optional<qint16>(4));
    // The font and colour went through the controls and back, and must come out as the same text.
    QCOMPARE(row->itmFont, item.itmFont);
    QCOMPARE(row->itmTextColor, item.itmTextColor);
    QCOMPARE(row->itmHTextColor, item.itmHTextColor); // not a Time/Date field
}

void TestItmpropSave::refusedSaves_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("says");     // part of the message
    QTest::addColumn<bool>("keyTaken");    // NewKey advanced
    QTest::addColumn<int>("duplicateKey"); // NewKey set to this existing key first; 0 for none

    // Embedding needs the bytes, so a file that cannot be read stops the save, while a mere link
    // to it would be accepted.
    QTest::newRow("missing picture to embed") << Setup([](itmprop* d) {
        d->tabstrip()->setCurrentIndex(1);
        d->Text1(1)->setText(u"%1/missing.png"_s);
        d->Check1(1)->setChecked(true);
    }) << u"missing.png"_s << false << 0;
    QTest::newRow("animation frame that is no picture") << Setup([](itmprop* d) {
        d->tabstrip()->setCurrentIndex(2);
        d->Text1(4)->setText(u"%1/notes.txt"_s);
        d->Check1(4)->setChecked(true);
    }) << u"notes.txt"_s << false << 0;
    // One more than the 255 characters allowed.
    QTest::newRow("text of 256 characters") << Setup([](itmprop* d) {
        d->tabstrip()->setCurrentIndex(3);
        d->Text1(7)->setText(QString(256, u'x'));
    }) << u"The text is longer than 255 characters"_s
                                            << false << 0;
    QTest::newRow("tooltip of 256 characters") << Setup([](itmprop* d) { d->Text2()->setText(QString(256, u'x')); })
                                               << u"The tooltip is longer than 255 characters"_s << false << 0;
    QTest::newRow("launch path of 256 characters")
        << Setup([](itmprop* d) { d->Text1(0)->setText(QString(256, u'x')); }) << u"255 characters"_s << false << 0;
    // The key is taken with the row: a row refused uses up no key.
    QTest::newRow("key already used: the row is refused")
        << Setup([](itmprop*) {}) << u"Nothing was saved."_s << false << 5;
}

void TestItmpropSave::refusedSaves()
{
    QFETCH(Setup, setup);
    QFETCH(QString, says);
    QFETCH(bool, keyTaken);
    QFETCH(int, duplicateKey);
    // Written for each data row, though just one of them uses it: a file that can be read but
    // holds no picture.
    QFile notes(m_fixture->path(u"notes.txt"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("plain text, no picture");
    notes.close();
    if (duplicateKey) {
        m_fixture->addItem(m_scene, hotspotItem(duplicateKey, 0, 0, 10, 10));
        GlobalRecord global;
        // NewKey now points at a key that is already in use, so inserting the new row has to fail
        // in the store.
        global.newKey = duplicateKey;
        m_fixture->setGlobal(m_scene, global, {GlobalField::NewKey});
    }
    // 5 in the duplicate case, otherwise the starting value 1.
    const qint32 newKey = m_fixture->global(m_scene).newKey.value_or(0);

    std::unique_ptr<itmprop> d = openAdd();
    QVERIFY(d);
    // Taken after loading, because in the duplicate case the existing hotspot already counts as
    // one image.
    const qint16 imagesBefore = m_designmode->document()->imageCount();
    setup(d.get());
    expandPaths(d.get(), QFileInfo(m_fixture->path(u"x"_s)).path());
    // finished is sent for accepting as well as for rejecting, so no signal means that the dialog
    // is still open.
    QSignalSpy finished(d.get(), &QDialog::finished);
    save(d.get());

    const QStringList shown = texts(MessageBox::takeRecords());
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(says), qPrintable(shown[0]));
    QCOMPARE(finished.size(), 0);                                              // open for another try
    // In the duplicate case the row found under this key is the one added above; in the others
    // nothing may be there.
    QCOMPARE(m_fixture->item(m_scene, newKey).has_value(), duplicateKey != 0); // no new row
    QVERIFY(!m_fixture->item(m_scene, newKey + 1));
    // The counter advances together with the insert, so after a refusal it stands where it was.
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(keyTaken ? newKey + 1 : newKey));
    QCOMPARE(m_designmode->document()->imageCount(), imagesBefore); // no element for a row that is not there
    QCOMPARE(m_designmode->document()->labelCount(), qint16(0));
}

void TestItmpropSave::refusedUpdateInEditMode()
{
    m_fixture->addItem(m_scene, textItem(6, 300, 300, u"before"_s));
    std::unique_ptr<itmprop> d = openEdit(6);
    QVERIFY(d);
    d->Text1(7)->setText(u"after"_s);

    // Another writer holds the file until the store gives up waiting.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(m_scene.toUtf8().constData(), &other), SQLITE_OK);
    // In SQLite an exclusive transaction keeps other connections from writing, so the update
    // cannot get its lock.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QSignalSpy finished(d.get(), &QDialog::finished);
    save(d.get());
    // The lock has to go before the checks below, which read the same file through the fixture.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const QStringList shown = texts(MessageBox::takeRecords());
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(u"Nothing was saved."_s), qPrintable(shown[0]));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(m_fixture->item(m_scene, 6)->itmString, std::optional<QString>(u"before"_s));
    // The surface must go on showing what the file holds, so a refused update does not reach the
    // element.
    QCOMPARE(elementOf(Family::objlabel, 6)->text(), u"before"_s);

    // Once the file is free, the same Save goes through.
    save(d.get());
    // The typed text was still in the dialog, so nothing had to be entered again.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_fixture->item(m_scene, 6)->itmString, std::optional<QString>(u"after"_s));
    QCOMPARE(elementOf(Family::objlabel, 6)->text(), u"after"_s);
}

void TestItmpropSave::rowGoneBeforeSave()
{
    m_fixture->addItem(m_scene, hotspotItem(7, 0, 0, 300, 300));
    std::unique_ptr<itmprop> d = openEdit(7);
    QVERIFY(d);
    // Deleted after the dialog has read the row, so the loss is first noticed at Save.
    deleteRow(*m_fixture, m_scene, 7);
    QSignalSpy rejected(d.get(), &QDialog::rejected);
    d->Text2()->setText(u"tip"_s);
    save(d.get());
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList{u"Internal error: Key 7 not found..."_s});
    // Unlike a refused write, which leaves the dialog open for another try, a vanished row closes
    // it as rejected: there is nothing left to save to.
    QCOMPARE(rejected.size(), 1);
    QVERIFY(!m_fixture->item(m_scene, 7));
    // The lost item is not stored anew under another key, so the counter is untouched.
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(1));
}

void TestItmpropSave::cancelWritesNothing()
{
    std::unique_ptr<itmprop> d = openAdd();
    QVERIFY(d);
    d->tabstrip()->setCurrentIndex(3);
    d->Text1(7)->setText(u"changed"_s);
    d->Text2()->setText(u"tip"_s);
    d->Command2_Click(1);
    // A key is taken at Save and not when the dialog opens, so cancelling leaves no gap in the
    // numbers.
    QCOMPARE(m_fixture->global(m_scene).newKey, std::optional<qint32>(1));
    QVERIFY(!m_fixture->item(m_scene, 1));
    QCOMPARE(m_designmode->document()->labelCount(), qint16(0));
}

// Makes the main function with a QApplication, which the widgets need. The moc include has to
// follow, as the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestItmpropSave)
#include "tst_itmprop_save.moc"
