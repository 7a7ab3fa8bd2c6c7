// "Scene Properties": what it shows, the embed warning, the picture and colour buttons, and the four
// ways Save treats the background picture.

#include "editor/ColourSwatch.h"
#include "editor/Designmode.h"
#include "editor/PictureThumbnail.h"
#include "editor/Sceneprops.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "scene/SceneTypes.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {
// Compared as a whole with the text of the message box in embedWarningOnce, so it has to match the
// dialog's wording to the last dot.
const QString kWarning = u"Embedded background picture will be removed if you save these changes..."_s;

// Keeps just the texts, in the order shown. Tests compare the list with an expected one, so a
// failing check reports which message appeared and not merely how many.
QStringList texts(const QList<MessageBox::Record>& records)
{
    QStringList result;
    for (const MessageBox::Record& r : records)
        result << r.text;
    return result;
}
} // namespace

// Each test works on a new scene from init. A test that needs other contents writes the Global row
// first, then calls openDialog, which opens the design window and the dialog over it. It drives
// the dialog through its controls or click handlers, then looks in two places: the row read back
// from the file with m_fixture->global, and the background on the design surface. The two are
// checked apart because a save has to reach both, and a refused or cancelled one neither.
class TestSceneprops : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout();
    void loadsTheGlobalRow_data();
    void loadsTheGlobalRow();
    void embedWarningOnce();
    void saveUntouchedNewScene();
    void saveReportsAndShows();
    void saveKeepsEmbeddedPicture();
    void savePictureCases_data();
    void savePictureCases();
    void refusedPictureWritesNothing_data();
    void refusedPictureWritesNothing();
    void colourDialogRemembersItsColour();
    void cancelAndCloseWriteNothing();
    void unreadableFileShowsNoDialog();

private:
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    void openScene();
    std::unique_ptr<Sceneprops> openDialog();
    // Save, and the design window showing what it wrote, as the menu command does.
    void save(Sceneprops* dialog);

    // Writes and reads the scene file beside the editor. Released last in cleanup, after the
    // design window that works on its file.
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
    // Null until openScene runs, and from then on shared by every dialog the test opens.
    std::unique_ptr<Designmode> m_designmode;
};

// Qt Test runs this before each test function and again before each row of a data table, so no row
// sees what the one before it saved.
void TestSceneprops::init()
{
    EditorTestEnvironment::setUp();
    // The new context is built before the assignment frees the one left from the previous test,
    // since cleanup does not release it.
    m_test = std::make_unique<EditorTestContext>();
    FontDialog::setTestMode(true);
    ColorDialog::setTestMode(true);
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
}

void TestSceneprops::cleanup()
{
    // The design window goes first, while the context it was built with and the scene file are
    // both still there.
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

// The window is given the context and no path, so the path has to be in the context before the
// window is made. Messages from the opening are dropped at the end, which lets a test count just
// those the dialog causes.
void TestSceneprops::openScene()
{
    context().ScenePath = ScenePath(m_scene);
    m_designmode = std::make_unique<Designmode>(context());
    QVERIFY(m_designmode->Form_Load());
    MessageBox::takeRecords();
}

// Opens the design window on the first call and reuses it afterwards, so a second dialog in the
// same test sees what the first one saved. A dialog that will not load comes back as null: QVERIFY
// needs a function returning void, so the check is left to the caller.
std::unique_ptr<Sceneprops> TestSceneprops::openDialog()
{
    if (!m_designmode)
        openScene();
    // Clearing the flag also gives the check in loadsTheGlobalRow its meaning, as a value left
    // true would pass without the dialog having set it.
    context().DialogReady = false; // as the menu command leaves it
    auto dialog = std::make_unique<Sceneprops>(context(), m_designmode.get());
    if (!dialog->Form_Load())
        return nullptr;
    return dialog;
}

void TestSceneprops::save(Sceneprops* dialog)
{
    // Save writes through the document, which shows what it wrote.
    dialog->Command2_Click(0);
}

void TestSceneprops::layout()
{
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), u"Scene Properties"_s);
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(d->minimumSize(), QSize(394, 262));
    QCOMPARE(d->maximumSize(), QSize(394, 262));
    QCOMPARE(d->Frame1(0)->title(), u"Scene Background"_s);
    QCOMPARE(d->Frame1(1)->title(), u"Author/Scene/Copyright Info:"_s);
    QCOMPARE(d->Label1(1)->text(), u"Background Picture"_s);
    QCOMPARE(d->Label1(2)->text(), u"Background Color:"_s);
    QCOMPARE(d->Check1(0)->text(), u"Embed Picture"_s);
    QCOMPARE(d->Command1(0)->text(), u"..."_s);
    QCOMPARE(d->Command1(1)->text(), u"..."_s);
    QCOMPARE(d->Command2(0)->text(), u"&Save"_s);
    QCOMPARE(d->Command2(1)->text(), u"&Cancel"_s);
    // Places in twips, 15 to the pixel; the background controls lie in their frame, each "..." in the
    // right end of its box. The path box leaves room on its left for the picture's thumbnail, and
    // is as tall as the font needs.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // Gives a widget's rectangle in the frame's coordinates, whichever widget in between is its
    // direct parent. mapTo requires the frame to be an ancestor, so this cannot be used for
    // controls outside it.
    const auto inFrame = [&d](const QWidget* w) { return QRect(w->mapTo(d->Frame1(0), QPoint(0, 0)), w->size()); };
    QCOMPARE(d->Frame1(0)->geometry(), QRect(8, 8, 377, 105));
    QCOMPARE(d->Text2()->parentWidget(), d->Frame1(0));
    QCOMPARE(d->thumbnail()->geometry().topLeft(), QPoint(16, 40));
    QVERIFY(d->Text2()->geometry().left() > d->thumbnail()->geometry().right());
    QCOMPARE(d->Text2()->geometry().top(), 40);
    // One pixel of play is allowed here, while the left edge is tied only to the thumbnail, whose
    // width is not fixed by this test.
    QVERIFY(qAbs(d->Text2()->geometry().right() - 176) <= 1);
    QVERIFY(d->Text2()->height() >= 19);
    QCOMPARE(d->thumbnail()->height(), d->Text2()->height());
    QCOMPARE(inFrame(d->Command1(0)).right(), d->Text2()->geometry().right() - 2);
    // The swatch is as tall as the path box beside it.
    QCOMPARE(d->Picture1()->geometry(), QRect(192, 40, 161, d->Text2()->height()));
    // The swatch covers x from 192 to 352 (192 + 161 - 1) and the button 331 to 350, so it ends
    // two pixels inside, like the button in the path box. It starts two pixels below the swatch's
    // top and, being three shorter, ends one pixel above its bottom.
    QCOMPARE(inFrame(d->Command1(1)), QRect(331, 42, 20, d->Picture1()->height() - 3));
    QCOMPARE(d->Text1()->geometry(), QRect(8, 16, 361, 81));
    // Save ends at 304 + 81 = 385, in line with the background frame above it at 8 + 377 = 385.
    QCOMPARE(d->Command2(0)->geometry(), QRect(304, 232, 81, 25));
    QCOMPARE(d->Command2(1)->geometry(), QRect(216, 232, 81, 25));

    // One answer serves two clicks: the first takes it, and the second finds the queue empty,
    // which counts as a cancelled dialog. The records are taken between the two, so they hold the
    // first request alone.
    FileDialog::queueFileName(u"/pictures/sky.bmp"_s);
    d->Command1_Click(0);
    const QList<FileDialog::Record> asked = FileDialog::takeRecords();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].title, u"Select background picture"_s);
    QCOMPARE(asked[0].filter, u"Picture Files|*.bmp;*.gif;*.jpg;*.ico|Bitmap Files (*.bmp)|*.bmp|GIF Files "
                              u"(*.gif)|*.gif|JPG Files (*.jpg)|*.jpg|Icon Files (*.ico)|*.ico|All Files (*.*)|*.*"_s);
    QCOMPARE(d->Text2()->text(), u"/pictures/sky.bmp"_s);
    QVERIFY(!d->Check1(0)->isChecked()); // the box is left as it was
    d->Command1_Click(0);                // cancelled: the box keeps its text
    QCOMPARE(d->Text2()->text(), u"/pictures/sky.bmp"_s);
}

void TestSceneprops::loadsTheGlobalRow_data()
{
    QTest::addColumn<GlobalRecord>("global");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<quint32>("colour");

    GlobalRecord untouched; // as a new file has it: SceneInfo set, BGEmbedded False, the rest Null
    untouched.sceneInfo = u"ZEM Desktop Template"_s;
    untouched.bgEmbedded = false;
    // No stored colour gives 0x8000000F, an OLE colour whose high bit marks a system colour, here
    // number 15, the button face.
    QTest::newRow("new scene") << untouched << u"ZEM Desktop Template"_s << QString() << false << 0x8000000Fu;

    GlobalRecord embedded;
    embedded.bgEmbedded = true;
    embedded.bgPath = u"/old/path.bmp"_s; // never shown for an embedded picture
    embedded.bgColor = u"255"_s;
    QTest::newRow("embedded") << embedded << QString() << embeddedPlaceholder() << true << 0xFFu;

    GlobalRecord linked;
    linked.sceneInfo = u"Info"_s;
    linked.bgPath = u"/pictures/sky.bmp"_s; // BGEmbedded Null counts as not embedded
    // Colours are stored as signed decimal text: -2147483643 is -2147483648 + 5, which as unsigned
    // 32 bits is 0x80000005, system colour 5.
    linked.bgColor = u"-2147483643"_s;
    QTest::newRow("linked") << linked << u"Info"_s << u"/pictures/sky.bmp"_s << false << 0x80000005u;

    GlobalRecord badColour;
    // Text that does not parse falls back to the same button face as a missing colour, and the
    // dialog still opens.
    badColour.bgColor = u"blue"_s;
    QTest::newRow("colour that is no number") << badColour << QString() << QString() << false << 0x8000000Fu;
}

// The row is written before openDialog, as the dialog fills its controls while loading. BGPic is
// not among the fields written, so the "embedded" row shows that the tick and the placeholder
// follow BGEmbedded and not the presence of picture bytes.
void TestSceneprops::loadsTheGlobalRow()
{
    QFETCH(GlobalRecord, global);
    QFETCH(QString, info);
    QFETCH(QString, path);
    QFETCH(bool, checked);
    QFETCH(quint32, colour);
    m_fixture->setGlobal(m_scene, global,
                         {GlobalField::SceneInfo, GlobalField::BGEmbedded, GlobalField::BGPath, GlobalField::BGColor});
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    QCOMPARE(d->Text1()->toPlainText(), info);
    QCOMPARE(d->Text2()->text(), path);
    QCOMPARE(d->Check1(0)->isChecked(), checked);
    QCOMPARE(d->Picture1()->colour().value, colour);
    QVERIFY(context().DialogReady);
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList()); // checking the box while filling warns of nothing
}

// Unticking the box of an embedded picture warns and empties the path box, while ticking it again
// is silent and does not bring the picture back.
void TestSceneprops::embedWarningOnce()
{
    GlobalRecord global;
    global.bgEmbedded = true;
    global.bgPic = SceneFixture::pictureBytes(QSize(4, 4), Qt::red);
    m_fixture->setGlobal(m_scene, global, {GlobalField::BGEmbedded, GlobalField::BGPic});
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));

    // The click is aimed near the left edge because a check box reacts on its mark and label, and
    // the middle of a wide one, where mouseClick aims by default, may miss both.
    QTest::mouseClick(d->Check1(0), Qt::LeftButton, {}, QPoint(8, d->Check1(0)->height() / 2));
    QVERIFY(!d->Check1(0)->isChecked());
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(texts(shown), QStringList{kWarning});
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
    QCOMPARE(d->Text2()->text(), QString());

    QTest::mouseClick(d->Check1(0), Qt::LeftButton, {}, QPoint(8, d->Check1(0)->height() / 2));
    QVERIFY(d->Check1(0)->isChecked());
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());

    // Saving with the box blank removes the embedded picture, as the warning said.
    save(d.get());
    const GlobalRecord saved = m_fixture->global(m_scene);
    // The box is ticked again by now, yet the row says not embedded: a blank path means no
    // picture, whatever the tick says.
    QCOMPARE(saved.bgEmbedded, std::optional<bool>(false));
    // An optional holding an empty string differs from one holding nothing, so this fails if the
    // column is Null. Qt treats null and empty strings as equal, so it does not tell those two
    // apart.
    QCOMPARE(saved.bgPath, std::optional<QString>(QString()));
    QCOMPARE(saved.bgPic, std::optional<QByteArray>(QByteArray()));
}

// Save stores what the dialog shows and not just what was changed, so columns that were Null in a
// new file come out filled: the colour from the swatch, the path and picture as empty values.
void TestSceneprops::saveUntouchedNewScene()
{
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    QSignalSpy accepted(d.get(), &QDialog::accepted);
    save(d.get());
    QCOMPARE(accepted.size(), 1);
    const GlobalRecord saved = m_fixture->global(m_scene);
    QCOMPARE(saved.bgColor, std::optional<QString>(u"-2147483633"_s)); // the swatch's button face
    QCOMPARE(saved.sceneInfo, std::optional<QString>(u"ZEM Desktop Template"_s));
    QCOMPARE(saved.bgEmbedded, std::optional<bool>(false));
    QCOMPARE(saved.bgPath, std::optional<QString>(QString()));
    QCOMPARE(saved.bgPic, std::optional<QByteArray>(QByteArray())); // emptied, not Null
    QCOMPARE(saved.newKey, std::optional<qint32>(1));
    // The stored -2147483633 is 0x8000000F, so the surface has to resolve it to system colour 15
    // and not paint it as a plain RGB value.
    QCOMPARE(m_designmode->surface()->backgroundColour(), systemColour(15).value());
    QVERIFY(m_designmode->surface()->backgroundPicture().isNull());
}

// saved() is empty until a save succeeds, then carries the row as written. The embed box stays
// unticked here, so the picture is a linked one, and wroteBackgroundPicture() has to be true for
// that case as well.
void TestSceneprops::saveReportsAndShows()
{
    const QString file = m_fixture->writePicture(u"sky.png"_s, QSize(5, 3), Qt::blue);
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    QVERIFY(!d->saved());
    ColorDialog::queueColor(QColor(255, 0, 0));
    d->Command1_Click(1);
    d->Text2()->setText(file);
    d->Command2_Click(0);
    // The dialog writes through the scene document, and the window shows what it wrote.
    QCOMPARE(m_designmode->surface()->backgroundColour(), QColor(255, 0, 0));
    QCOMPARE(m_designmode->surface()->backgroundPicture().size(), QSize(5, 3));
    QVERIFY(d->saved());
    const SavedScene saved = *d->saved();
    // Red is the lowest byte of the stored number, so QColor(255, 0, 0) becomes 255.
    QCOMPARE(saved.row.bgColor, std::optional<QString>(u"255"_s));
    QCOMPARE(saved.row.bgPath, std::optional<QString>(file));
    QVERIFY(saved.wroteBackgroundPicture());
}

// The placeholder left in the path box means "keep the picture". The bytes have to come back
// identical, and the old path, which the dialog never showed, has to survive too. The scene info
// does change: the spaces around it are trimmed.
void TestSceneprops::saveKeepsEmbeddedPicture()
{
    const QByteArray bytes = SceneFixture::pictureBytes(QSize(6, 5), Qt::green);
    GlobalRecord global;
    global.sceneInfo = u"  My scene  "_s;
    global.bgEmbedded = true;
    global.bgPic = bytes;
    global.bgPath = u"/kept/as/it/was.bmp"_s;
    global.bgColor = u"65280"_s;
    m_fixture->setGlobal(m_scene, global,
                         {GlobalField::SceneInfo, GlobalField::BGEmbedded, GlobalField::BGPic, GlobalField::BGPath,
                          GlobalField::BGColor});
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    const QImage before = m_designmode->surface()->backgroundPicture();
    save(d.get());
    const GlobalRecord saved = m_fixture->global(m_scene);
    QCOMPARE(saved.bgPic, std::optional<QByteArray>(bytes));
    QCOMPARE(saved.bgEmbedded, std::optional<bool>(true));
    QCOMPARE(saved.bgPath, global.bgPath);
    QCOMPARE(saved.sceneInfo, std::optional<QString>(u"My scene"_s));
    QCOMPARE(saved.bgColor, global.bgColor);
    QCOMPARE(m_designmode->surface()->backgroundPicture(), before);
    // 65280 is 0x00FF00, with green in the middle byte, so it reads the same in either byte order.
    QCOMPARE(m_designmode->surface()->backgroundColour(), QColor(0, 255, 0));
}

void TestSceneprops::savePictureCases_data()
{
    QTest::addColumn<bool>("startEmbedded");
    QTest::addColumn<QString>("typed"); // "%1" stands for the new picture's path
    QTest::addColumn<bool>("embed");
    QTest::addColumn<bool>("expectEmbedded");
    QTest::addColumn<QString>("expectPath");
    QTest::addColumn<bool>("expectNewBytes"); // BGPic holds the new file's bytes; otherwise emptied

    QTest::newRow("embed a new file") << false << u"%1"_s << true << true << QString() << true;
    QTest::newRow("embed a new file over an embedded one") << true << u"%1"_s << true << true << QString() << true;
    QTest::newRow("linked, trimmed") << false << u"  %1  "_s << false << false << u"%1"_s << false;
    QTest::newRow("embedded becomes linked") << true << u"%1"_s << false << false << u"%1"_s << false;
    // The tick asks for embedding, but the text is empty once trimmed, so the result is no picture
    // and a cleared BGEmbedded.
    QTest::newRow("spaces only: none") << false << u"   "_s << true << false << QString() << false;
}

void TestSceneprops::savePictureCases()
{
    QFETCH(bool, startEmbedded);
    QFETCH(QString, typed);
    QFETCH(bool, embed);
    QFETCH(bool, expectEmbedded);
    QFETCH(QString, expectPath);
    QFETCH(bool, expectNewBytes);

    if (startEmbedded) {
        GlobalRecord global;
        global.bgEmbedded = true;
        // The old picture is 3 by 3 and the new one 7 by 4, so the size on the surface tells which
        // of them is shown.
        global.bgPic = SceneFixture::pictureBytes(QSize(3, 3), Qt::red);
        m_fixture->setGlobal(m_scene, global, {GlobalField::BGEmbedded, GlobalField::BGPic});
    }
    // A BMP, so that a re-encoded picture would show as different bytes.
    const QString file = m_fixture->path(u"sky.bmp"_s);
    QImage sky(7, 4, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    QVERIFY(sky.save(file, "BMP"));
    QFile read(file);
    QVERIFY(read.open(QIODevice::ReadOnly));
    const QByteArray fileBytes = read.readAll();

    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    // The tick is set before the text, because unticking an embedded picture empties the path box
    // and would wipe a path typed earlier. The warning this raises is dropped before the save, so
    // the check after it covers the save alone.
    d->Check1(0)->setChecked(embed);
    d->Text2()->setText(typed.arg(file));
    MessageBox::takeRecords();
    save(d.get());
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList());

    const GlobalRecord saved = m_fixture->global(m_scene);
    QCOMPARE(saved.bgEmbedded, std::optional<bool>(expectEmbedded));
    // arg returns a text without %1 unchanged, so the rows that expect no path compare with an
    // empty string.
    QCOMPARE(saved.bgPath, std::optional<QString>(expectPath.arg(file)));
    QCOMPARE(saved.bgPic, std::optional<QByteArray>(expectNewBytes ? fileBytes : QByteArray()));
    // A linked picture is shown just like an embedded one. With no picture the surface holds a
    // null image, whose size is 0 by 0.
    const bool shown = typed.contains(u"%1"_s);
    QCOMPARE(m_designmode->surface()->backgroundPicture().size(), shown ? QSize(7, 4) : QSize(0, 0));
}

// Both ways of failing, a file that is not there and one that does not decode, are tried linked
// and embedded, since a link too must be refused when its picture cannot be loaded.
void TestSceneprops::refusedPictureWritesNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("embed");
    QTest::newRow("missing, linked") << u"missing.bmp"_s << false;
    QTest::newRow("missing, embedded") << u"missing.bmp"_s << true;
    QTest::newRow("not a picture, linked") << u"notes.txt"_s << false;
    QTest::newRow("not a picture, embedded") << u"notes.txt"_s << true;
}

// Info, picture and colour are all changed before the save, so a write that stored the good fields
// and skipped the bad picture would show up in the comparison.
void TestSceneprops::refusedPictureWritesNothing()
{
    QFETCH(QString, file);
    QFETCH(bool, embed);
    QFile notes(m_fixture->path(u"notes.txt"_s));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("plain text, no picture");
    notes.close();
    const QString path = m_fixture->path(file);
    const GlobalRecord before = m_fixture->global(m_scene);

    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    // finished is emitted for accept and reject alike, so a count of zero proves that the dialog
    // closed neither way.
    QSignalSpy finished(d.get(), &QDialog::finished);
    d->Text1()->setPlainText(u"Changed"_s);
    d->Check1(0)->setChecked(embed);
    d->Text2()->setText(path);
    ColorDialog::queueColor(QColor(Qt::red));
    d->Command1_Click(1);
    save(d.get());

    const QStringList shown = texts(MessageBox::takeRecords());
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(path) && shown[0].contains(u"Nothing was saved."_s), qPrintable(shown[0]));
    QCOMPARE(finished.size(), 0); // the dialog stays open for another choice
    const GlobalRecord after = m_fixture->global(m_scene);
    QCOMPARE(after.sceneInfo, before.sceneInfo);
    QCOMPARE(after.bgColor, before.bgColor);
    QCOMPARE(after.bgEmbedded, before.bgEmbedded);
    QCOMPARE(after.bgPath, before.bgPath);
    QCOMPARE(after.bgPic, before.bgPic);
    QCOMPARE(m_designmode->surface()->backgroundColour(), systemColour(15).value());
}

void TestSceneprops::colourDialogRemembersItsColour()
{
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(d);
    ColorDialog::queueColor(QColor(255, 0, 0));
    d->Command1_Click(1);
    QCOMPARE(d->Picture1()->colour().value, 0x0000FFu);
    ColorDialog::queueColor(std::nullopt); // cancelled: the swatch keeps its colour
    d->Command1_Click(1);
    QCOMPARE(d->Picture1()->colour().value, 0x0000FFu);
    // Black the first time, then the colour last chosen, whatever the swatch shows.
    QCOMPARE(ColorDialog::takeInitialColors(), (QList<QColor>{QColor(Qt::black), QColor(255, 0, 0)}));

    d->Text1()->setPlainText(u"   "_s); // empty info is stored as Null
    save(d.get());
    const GlobalRecord saved = m_fixture->global(m_scene);
    QCOMPARE(saved.bgColor, std::optional<QString>(u"255"_s));
    // Blank info becomes Null, unlike a blank path, which is stored as an empty string.
    QCOMPARE(saved.sceneInfo, std::optional<QString>());
    QCOMPARE(m_designmode->surface()->backgroundColour(), QColor(255, 0, 0));

    // A new opening starts with black again.
    std::unique_ptr<Sceneprops> again = openDialog();
    QVERIFY(again);
    // The swatch is red from the saved row while the colour dialog starts from black: the
    // remembered colour belongs to one opening of the dialog and is not taken from the scene.
    // takeInitialColors emptied its list above, so just this click is in it.
    QCOMPARE(again->Picture1()->colour().value, 0x0000FFu);
    again->Command1_Click(1);
    QCOMPARE(ColorDialog::takeInitialColors(), QList<QColor>{QColor(Qt::black)});
}

void TestSceneprops::cancelAndCloseWriteNothing()
{
    const QString file = m_fixture->writePicture(u"sky.png"_s, QSize(5, 5), Qt::blue);
    const GlobalRecord before = m_fixture->global(m_scene);
    // Both turns use the same design window and the same "before" row, which still holds in the
    // second turn because the first wrote nothing.
    for (bool byCloseBox : {false, true}) {
        std::unique_ptr<Sceneprops> d = openDialog();
        QVERIFY(d);
        d->Text1()->setPlainText(u"Changed"_s);
        d->Text2()->setText(file);
        ColorDialog::queueColor(QColor(Qt::red));
        d->Command1_Click(1);
        if (byCloseBox) {
            // Shown first because a QDialog turns a close into a rejection only while it is
            // visible.
            d->show();
            d->close();
        } else {
            d->Command2_Click(1);
        }
        const GlobalRecord after = m_fixture->global(m_scene);
        QCOMPARE(after.sceneInfo, before.sceneInfo);
        QCOMPARE(after.bgColor, before.bgColor);
        QCOMPARE(after.bgPath, before.bgPath);
        QCOMPARE(after.bgPic, before.bgPic);
        QVERIFY(m_designmode->surface()->backgroundPicture().isNull());
        QCOMPARE(m_designmode->surface()->backgroundColour(), systemColour(15).value());
    }
}

void TestSceneprops::unreadableFileShowsNoDialog()
{
    // Called here and not left to openDialog, so that the design window loads while the row still
    // exists and the dialog alone meets the missing one. It also drops earlier messages, so the
    // single message counted below comes from the dialog.
    openScene();
    // The Global row gone behind the editor's back: the document cannot read it.
    QCOMPARE(sqlite3_exec(m_fixture->open(m_scene)->handle(), "DELETE FROM Global", nullptr, nullptr, nullptr),
             SQLITE_OK);
    std::unique_ptr<Sceneprops> d = openDialog();
    QVERIFY(!d);
    QCOMPARE(MessageBox::takeRecords().size(), 1);
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty()); // the editor goes on
}

// Supplies main with the application object that widgets need, then runs the private slots in the
// order they are declared.
QTEST_MAIN(TestSceneprops)
#include "tst_sceneprops.moc"
