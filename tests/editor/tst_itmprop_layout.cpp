// "Item Properties" as it opens: its tabs, texts, lists and defaults, the "..." buttons and their
// dialogs, the scene-file rule and the embed warning. The font and colour dialogs are the fakes.

#include "editor/ColourSwatch.h"
#include "editor/Designmode.h"
#include "editor/TimeDateFormats.h"
#include "editor/itmprop.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneTypes.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// In the order shown, so a comparison catches a moved tab as well as a renamed one.
QStringList tabTexts(const QTabWidget* tabs)
{
    QStringList result;
    for (int i = 0; i < tabs->count(); ++i)
        result << tabs->tabText(i);
    return result;
}

// Joins each text with its item data, as in "Hidden=0". One comparison then covers the order, the
// wording and the value behind each entry.
QStringList entries(const QComboBox* combo)
{
    QStringList result;
    for (int i = 0; i < combo->count(); ++i)
        result << combo->itemText(i) + u'=' + combo->itemData(i).toString();
    return result;
}

// Starts from the C locale and fixes both separators, so the expected texts do not depend on the
// settings of the machine running the test.
DateTimeLocale fixedLocale(const QString& dateSeparator)
{
    DateTimeLocale locale = DateTimeLocale::fromQLocale(QLocale::c());
    locale.dateSeparator = dateSeparator;
    locale.timeSeparator = u":"_s;
    return locale;
}

} // namespace

// Every test opens its own dialog on a new scene and lets it go before cleanup(). File, font and
// colour choices are queued beforehand, and what the dialogs were asked is read from their records
// afterwards.
class TestItmpropLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formatFromEntry_data();
    void formatFromEntry();
    void timeDateEntries();
    void formAndTexts();
    void addModeDefaults();
    void fixedLists();
    void sceneFileFollowsTheSceneFunction();
    void embedWarning_data();
    void embedWarning();
    void fileButtons_data();
    void fileButtons();
    void fontButtons();
    void colourButtonsShareTheLastColour();

private:
    // Usable only from init() on, as m_test is empty before that.
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<itmprop> openAddDialog();

    std::unique_ptr<SceneFixture> m_fixture;
    // Declared last and thus destroyed first, ahead of the scene file and the context it works
    // with. cleanup() keeps to the same order.
    std::unique_ptr<Designmode> m_designmode;
};

void TestItmpropLayout::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    // From here on the font and colour dialogs answer from their queues. Without this a test would
    // stop at a window that nobody closes.
    FontDialog::setTestMode(true);
    ColorDialog::setTestMode(true);
    m_fixture = std::make_unique<SceneFixture>();
    // The path must be in the context before Form_Load(), as the window is given the context and
    // no path of its own.
    context().ScenePath = ScenePath(m_fixture->createScene());
    m_designmode = std::make_unique<Designmode>(context());
    QVERIFY(m_designmode->Form_Load());
}

// The window goes first, while its context and the scene file still exist; the fixture, which owns
// the file, goes last.
void TestItmpropLayout::cleanup()
{
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

// Loads a dialog in add mode at place 0, 0 without showing it. It returns null when Form_Load()
// refuses, so each test checks the pointer first. The dialog refers to m_designmode and must not
// outlive it.
std::unique_ptr<itmprop> TestItmpropLayout::openAddDialog()
{
    auto dialog = std::make_unique<itmprop>(context(), ItemDialogMode::add(0, 0), m_designmode.get());
    if (!dialog->Form_Load())
        return nullptr;
    return dialog;
}

void TestItmpropLayout::formatFromEntry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("pattern");
    // An entry is an example, two spaces and the pattern in parentheses. The odd rows further down
    // fix what happens to text of any other shape.
    QTest::newRow("time") << u"13:05  (hh:mm)"_s << u"hh:mm"_s;
    QTest::newRow("date") << u"5/3/01  (d/m/yy)"_s << u"d/m/yy"_s;
    QTest::newRow("braces") << u"3/5/01 2001  (ddddd {y})"_s << u"ddddd {y}"_s;
    // Between the first "(" and the last character, whatever they are.
    QTest::newRow("first parenthesis counts") << u"x (a(b)"_s << u"a(b"_s;
    // The last character is dropped without a look at what it is, so here the "c" goes and "ab"
    // remains.
    QTest::newRow("no closing parenthesis") << u"x (abc"_s << u"ab"_s;
    // With no "(" to start after, the text counts from its first character; the last one is
    // dropped all the same.
    QTest::newRow("no parenthesis") << u"abc)"_s << u"abc"_s;
    QTest::newRow("empty pattern") << u"x ()"_s << QString();
    // The "(" is itself the last character, so nothing lies between the two and the result is
    // empty, with no negative length.
    QTest::newRow("parenthesis last") << u"x ("_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestItmpropLayout::formatFromEntry()
{
    QFETCH(QString, entry);
    QFETCH(QString, pattern);
    QCOMPARE(FormatFromEntry(entry), pattern);
}

void TestItmpropLayout::timeDateEntries()
{
    // Day 5 and month 3 differ, so a swapped order would show. The hour is past noon, which tells
    // a 24-hour clock from a 12-hour one.
    const QDateTime fiveToOne(QDate(2001, 3, 5), QTime(13, 5, 9));
    // The letters "mm" mean minutes here because they follow the hours; in the date pattern of the
    // next check "m" is the month.
    QCOMPARE(timeDateEntry(fiveToOne, u"hh:mm"_s, fixedLocale(u"/"_s)), u"13:05  (hh:mm)"_s);
    QCOMPARE(timeDateEntry(fiveToOne, u"d/m/yy"_s, fixedLocale(u"/"_s)), u"5/3/01  (d/m/yy)"_s);
    // The user's date separator shows in the example, never in the pattern.
    QCOMPARE(timeDateEntry(fiveToOne, u"d/m/yy"_s, fixedLocale(u"."_s)), u"5.3.01  (d/m/yy)"_s);
    // Every pattern comes back from its entry unchanged.
    for (const QString& pattern : timeDatePatterns())
        QCOMPARE(FormatFromEntry(timeDateEntry(fiveToOne, pattern, fixedLocale(u"/"_s))), pattern);
}

void TestItmpropLayout::formAndTexts()
{
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), u"Item Properties"_s);
    // Wider than its form (337 pixels, 5055 twips) by what the sixth type tab needs; the action tabs and
    // the rows below widen with it.
    QCOMPARE(d->minimumSize(), QSize(399, 384));
    // Smallest and largest size are equal, so the dialog cannot be resized.
    QCOMPARE(d->maximumSize(), QSize(399, 384));
    QCOMPARE(d->tabstrip()->size(), QSize(387, 113));
    QCOMPARE(d->runtab()->size(), QSize(387, 129));
    QCOMPARE(tabTexts(d->tabstrip()),
             (QStringList{u"Hotspot"_s, u"Picture"_s, u"Animation"_s, u"Text"_s, u"Time/Date"_s, u"System Info"_s}));
    QCOMPARE(tabTexts(d->runtab()), (QStringList{u"Launch"_s, u"Scene Functions"_s, u"System Functions"_s}));

    // Collects the labels with a text. The loop below only asks that each expected text is among
    // them, so additional labels do not fail the test.
    QStringList labels;
    for (const QLabel* l : d->findChildren<QLabel*>()) {
        if (!l->text().isEmpty())
            labels << l->text();
    }
    for (const QString& text :
         {u"Visual Representation:"_s, u"Action:"_s, u"Inactive:"_s, u"Mouseover:"_s, u"Activate:"_s, u"Font:"_s,
          u"Text Color:"_s, u"Hilight:"_s, u"Text:"_s, u"Format:"_s, u"Program / Document / Screen Saver /URL :"_s,
          u"Parameters:"_s, u"Run Style:"_s, u"Scene file:"_s, u"Pattern:"_s})
        QVERIFY2(labels.contains(text), qPrintable(text));
    QCOMPARE(d->tooltipFrame()->title(), u"Tooltip Message"_s);
    QCOMPARE(d->Text2()->parentWidget(), d->tooltipFrame());
    // Only the first box has room for the full sentence; the three of the Animation tab carry the
    // short form.
    QCOMPARE(d->Check1(1)->text(), u"Embed picture in scene file"_s);
    for (int i = 2; i <= 4; ++i)
        QCOMPARE(d->Check1(i)->text(), u"Embed"_s);
    // Fourteen buttons, numbered 0 to 13 across all tabs. The table further down ties each number
    // to its box.
    for (int i = 0; i <= 13; ++i)
        QCOMPARE(d->Command1(i)->text(), u"..."_s);
    QCOMPARE(d->Command2(0)->text(), u"&Save"_s);
    QCOMPARE(d->Command2(1)->text(), u"&Cancel"_s);
    // Cancel and Save side by side at the bottom right, Save last.
    QVERIFY(d->Command2(1)->geometry().right() < d->Command2(0)->geometry().left());
    QVERIFY(d->Command2(0)->geometry().right() > d->tooltipFrame()->geometry().right() - 4);

    // Each "..." is part of the box it serves, in its right end.
    d->show();
    // Positions can be relied on only after the window has been shown and laid out, so the checks
    // of button places wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // Button number and the box it serves. The numbers do not run in step with those of the boxes:
    // button 10 belongs to Text1(6), and 5, 8 and 11 to the three font boxes.
    const std::pair<int, QWidget*> served[] = {
        {0, d->Text1(0)},   {1, d->Text1(1)},    {2, d->Text1(2)},     {3, d->Text1(3)},     {4, d->Text1(4)},
        {5, d->Picture2()}, {6, d->Picture1(0)}, {7, d->Picture1(1)},  {8, d->Picture3()},   {9, d->Picture1(2)},
        {10, d->Text1(6)},  {11, d->Picture4()}, {12, d->Picture1(3)}, {13, d->Picture1(4)},
    };
    for (const auto& [index, box] : served) {
        // The page of the box has to be in front for its layout to be current. The table does not
        // say which of the two tab widgets holds it, so both are asked.
        d->tabstrip()->setCurrentWidget(box->parentWidget());
        d->runtab()->setCurrentWidget(box->parentWidget());
        // Lets the pending layout work for the new page run before the geometry is read.
        QApplication::processEvents();
        const QRect button = d->Command1(index)->geometry();
        // The button is a child of the box, so its geometry is in the coordinates of the box and
        // can be compared with box->rect() directly.
        QCOMPARE(d->Command1(index)->parentWidget(), box);
        QVERIFY2(box->rect().contains(button) && button.right() >= box->width() - 4,
                 qPrintable(QString::number(index)));
    }
    // The font samples share these boxes with buttons 5, 8 and 11.
    QCOMPARE(d->fontbox()->parentWidget(), d->Picture2());
    QCOMPARE(d->fontbox2()->parentWidget(), d->Picture3());
    QCOMPARE(d->fontbox3()->parentWidget(), d->Picture4());
}

// What a user sees on adding an item before touching anything. A changed default would change each
// item that is saved without further editing.
void TestItmpropLayout::addModeDefaults()
{
    context().DialogReady = false; // "Add new Object..." leaves it as it was; the dialog sets it
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    QVERIFY(context().DialogReady);
    QCOMPARE(d->tabstrip()->currentIndex(), 0);
    QCOMPARE(d->runtab()->currentIndex(), 0);
    for (int i = 0; i < 6; ++i)
        QVERIFY(d->tabstrip()->isTabEnabled(i) && d->tabstrip()->isTabVisible(i));
    QCOMPARE(d->Combo2()->currentText(), u"Normal"_s);
    QCOMPARE(d->Combo3()->currentText(), u"Load a new scene"_s);
    QCOMPARE(d->Combo4()->currentText(), u"Show Run Dialog"_s);
    QCOMPARE(d->Combo1(0)->currentIndex(), 4);
    // Compared by pattern, because the example in front of it shows the current moment and differs
    // from run to run.
    QCOMPARE(FormatFromEntry(d->Combo1(0)->currentText()), u"ddddd"_s);
    QCOMPARE(d->Text1(7)->text(), u"Sample Text"_s);
    // The scene file can be filled in from the start, which fits the first scene function, "Load a
    // new scene".
    QVERIFY(d->Text1(6)->isEnabled());
    QVERIFY(d->Command1(10)->isEnabled());
    QCOMPARE(d->fontbox()->text(), QString());
    QCOMPARE(d->fontbox2()->text(), QString());
    // An empty sample still has a font, the dialog's own; that is the one the font dialog opens on
    // later.
    QCOMPARE(d->fontbox()->font(), d->font());
    // The stored value is compared, not a colour as painted.
    QCOMPARE(d->Picture1(0)->colour().value, 0x80000007u);
    QCOMPARE(d->Picture1(1)->colour().value, 0x8000000Eu);
    QCOMPARE(d->Picture1(2)->colour().value, 0x80000007u);
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(!d->Check1(i)->isChecked());
        QCOMPARE(d->Text1(i)->text(), QString());
    }
    QCOMPARE(d->Text2()->text(), QString());
    // Filling in the defaults sets fields and check boxes, but must not set off the embed warning.
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestItmpropLayout::fixedLists()
{
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    // The number is not the position in the list: Minimized comes second and stands for 6. Code
    // that saved the index instead of the data would write 1.
    QCOMPARE(entries(d->Combo2()), (QStringList{u"Normal=1"_s, u"Minimized=6"_s, u"Maximized=3"_s, u"Hidden=0"_s}));
    QCOMPARE(entries(d->Combo3()), (QStringList{u"Load a new scene=0"_s, u"Unload current scene=1"_s,
                                                u"Load a new scene and unload the one launching it=2"_s}));
    QCOMPARE(entries(d->Combo4()), (QStringList{u"Show Run Dialog=2"_s, u"Exit ZEM Desktop=0"_s, u"Exit Windows=1"_s}));
    // With typing ruled out, the current text is one of the listed entries, which
    // FormatFromEntry() can take apart.
    for (QComboBox* combo : {d->Combo1(0), d->Combo2(), d->Combo3(), d->Combo4()})
        QVERIFY(!combo->isEditable());

    // The 21 patterns in order, each after the moment it formats and two spaces.
    const QStringList expected{u"d/m/yy"_s,      u"dd/mm/yyyy"_s,     u"m/d/yy"_s,      u"mm/dd/yyyy"_s,
                               u"ddddd"_s,       u"ddddd {y}"_s,      u"dddddd"_s,      u"y"_s,
                               u"ttttt"_s,       u"hh:mm:ss"_s,       u"hh:mm"_s,       u"hh:mm:ss AMPM"_s,
                               u"hh:mm AMPM"_s,  u"hh:mm:ss AM/PM"_s, u"hh:mm AM/PM"_s, u"hh:mm:ss am/pm"_s,
                               u"hh:mm am/pm"_s, u"hh:mm:ss A/P"_s,   u"hh:mm A/P"_s,   u"hh:mm:ss a/p"_s,
                               u"hh:mm a/p"_s};
    QComboBox* formats = d->Combo1(0);
    // Checked ahead of the loop, which runs over the entries of the list and would otherwise read
    // past the end of "expected" if there were too many.
    QCOMPARE(formats->count(), expected.size());
    // Taken after the dialog has filled its list, so midnight can fall between the two; the check
    // after the loop allows for that.
    const QString today = FormatDateTime(QDateTime::currentDateTime(), u"dddddd"_s, DateTimeLocale::system());
    for (int i = 0; i < formats->count(); ++i) {
        const QString entry = formats->itemText(i);
        // Only the end is compared here, since the example before it depends on the time of the
        // run.
        QVERIFY2(entry.endsWith(u"  ("_s + expected[i] + u')'), qPrintable(entry));
        QCOMPARE(FormatFromEntry(entry), expected[i]);
    }
    // The long-date entry shows today's date (a test run across midnight may see yesterday).
    QVERIFY2(formats->itemText(6).startsWith(today) ||
                 formats->itemText(6).startsWith(
                     FormatDateTime(QDateTime::currentDateTime().addDays(-1), u"dddddd"_s, DateTimeLocale::system())),
             qPrintable(formats->itemText(6)));
}

void TestItmpropLayout::sceneFileFollowsTheSceneFunction()
{
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    // Entered before the first change, to show that disabling the field keeps its text. A user who
    // switches back finds the path again.
    d->Text1(6)->setText(u"/scenes/next.zem"_s);
    // The list starts at entry 0 and every step differs from the one before, so each
    // setCurrentIndex() is a real change and sends its signal. Only entry 1, which unloads without
    // loading, needs no file.
    const std::pair<int, bool> steps[] = {{1, false}, {2, true}, {1, false}, {0, true}};
    for (const auto& [entry, enabled] : steps) {
        d->Combo3()->setCurrentIndex(entry);
        QCOMPARE(d->Text1(6)->isEnabled(), enabled);
        QCOMPARE(d->Command1(10)->isEnabled(), enabled);
        QCOMPARE(d->Text1(6)->text(), u"/scenes/next.zem"_s);
    }
}

void TestItmpropLayout::embedWarning_data()
{
    QTest::addColumn<int>("index");
    // The four check boxes that go with a picture path, one data row each, so a failure names the
    // box.
    for (int i = 1; i <= 4; ++i)
        QTest::addRow("Check1(%d)", i) << i;
}

void TestItmpropLayout::embedWarning()
{
    QFETCH(int, index);
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);

    // While the dialog fills itself nothing is said.
    context().DialogReady = false;
    // The placeholder is the text that stands in the path field for a picture already embedded in
    // the scene. DialogReady decides whether a change counts as the user's or as the dialog
    // loading.
    d->Text1(index)->setText(embeddedPlaceholder());
    d->Check1(index)->setChecked(true);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QCOMPARE(d->Text1(index)->text(), embeddedPlaceholder());

    context().DialogReady = true;
    // Now the same box is cleared as a user would do it. Since the field holds the placeholder,
    // this costs the embedded picture, and the warning appears once.
    d->Check1(index)->setChecked(false);
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, u"Embedded picture will be removed if you save these changes..."_s);
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
    // The placeholder is removed together with the embedding, as it no longer describes anything.
    QCOMPARE(d->Text1(index)->text(), QString());
    // Ticking the box again has nothing to lose and stays silent; the field is still empty.
    d->Check1(index)->setChecked(true);
    QVERIFY(MessageBox::takeRecords().isEmpty());

    // A path of its own is no placeholder.
    d->Text1(index)->setText(u"/pictures/a.bmp"_s);
    d->Check1(index)->setChecked(false);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // With a real path the box only changes how the picture is kept, so the path must stay.
    QCOMPARE(d->Text1(index)->text(), u"/pictures/a.bmp"_s);
}

void TestItmpropLayout::fileButtons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    // Names and patterns alternate, separated by "|"; several patterns for one name are separated
    // by ";".
    const QString pictures = u"Picture Files|*.bmp;*.gif;*.jpg;*.ico|Bitmap Files (*.bmp)|*.bmp|GIF Files (*.gif)|"
                             u"*.gif|JPG Files (*.jpg)|*.jpg|Icon Files (*.ico)|*.ico|All Files (*.*)|*.*"_s;
    QTest::newRow("launch target") << 0 << 0 << u"Select program or document"_s
                                   << u"All Files|*.*|Program Files|*.exe;*.com;*.bat|Screen Savers|*.scr"_s;
    for (int i = 1; i <= 4; ++i)
        QTest::addRow("picture %d", i) << i << i << u"Select picture"_s << pictures;
    // The one row where button and box numbers differ: button 10 fills Text1(6).
    QTest::newRow("scene file") << 10 << 6 << u"Select scene"_s << u"Scene Files|*.zem"_s;
}

void TestItmpropLayout::fileButtons()
{
    QFETCH(int, index);
    QFETCH(int, box);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    // One answer is queued for two clicks. The second click finds the queue empty, which counts as
    // cancelling, and must leave the chosen name alone.
    FileDialog::queueFileName(u"/chosen/file name.x"_s);
    d->Command1_Click(index);
    QCOMPARE(d->Text1(box)->text(), u"/chosen/file name.x"_s);
    d->Command1_Click(index); // cancelled
    QCOMPARE(d->Text1(box)->text(), u"/chosen/file name.x"_s);
    const QList<FileDialog::Record> asked = FileDialog::takeRecords();
    // The cancelled call is recorded as well, so two records show that both clicks opened the
    // dialog.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].title, title);
    QCOMPARE(asked[0].filter, filter);
    QVERIFY(!asked[0].save);
}

void TestItmpropLayout::fontButtons()
{
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    // Noted before any choice is made, to compare with the samples that must not change.
    const QFont defaultFont = d->font();
    QFont chosen(u"DejaVu Serif"_s);
    chosen.setPointSizeF(12);
    chosen.setBold(true);
    chosen.setUnderline(true);

    // Text: the sample and the text box take the font; the sample shows the face name.
    FontDialog::queueFont(chosen);
    d->Command1_Click(5);
    QCOMPARE(d->fontbox()->font(), chosen);
    QCOMPARE(d->fontbox()->text(), chosen.family());
    QCOMPARE(d->Text1(7)->font(), chosen);
    // The Time/Date sample keeps its font: the two kinds of item do not share one.
    QCOMPARE(d->fontbox2()->font(), defaultFont);
    // It opened on the sample's font; the next one opens on the new font.
    FontDialog::queueFont(std::nullopt);
    d->Command1_Click(5);
    QCOMPARE(d->fontbox()->font(), chosen);
    // The first dialog opened on the default font and the second, cancelled one on the font chosen
    // before it. Reading the list also empties it, so the check at the end sees only its own call.
    QCOMPARE(FontDialog::takeInitialFonts(), (QList<QFont>{defaultFont, chosen}));

    // Time/Date: only its own sample.
    QFont other(u"DejaVu Sans Mono"_s);
    // A fractional size, so that a font rounded to whole points on the way would not compare
    // equal.
    other.setPointSizeF(9.75);
    other.setItalic(true);
    FontDialog::queueFont(other);
    d->Command1_Click(8);
    QCOMPARE(d->fontbox2()->font(), other);
    QCOMPARE(d->fontbox2()->text(), other.family());
    QCOMPARE(d->Text1(7)->font(), chosen);
    // Opens on the font of its own sample and not on the one chosen last. The colour buttons
    // behave differently.
    QCOMPARE(FontDialog::takeInitialFonts(), QList<QFont>{defaultFont});
}

void TestItmpropLayout::colourButtonsShareTheLastColour()
{
    std::unique_ptr<itmprop> d = openAddDialog();
    QVERIFY(d);
    // Three clicks: red is chosen, the second dialog is cancelled, and blue is chosen in the
    // third. The empty answer in the middle shows whether a cancel disturbs the remembered colour.
    ColorDialog::queueColor(QColor(255, 0, 0));
    d->Command1_Click(6);
    ColorDialog::queueColor(std::nullopt);
    d->Command1_Click(7);
    ColorDialog::queueColor(QColor(0, 0, 255));
    d->Command1_Click(9);
    // Red sits in the lowest byte and blue in the highest, the reverse of the usual RRGGBB:
    // QColor(255, 0, 0) is stored as 0x0000FF and QColor(0, 0, 255) as 0xFF0000.
    QCOMPARE(d->Picture1(0)->colour().value, 0x0000FFu);
    QCOMPARE(d->Picture1(1)->colour().value, 0x8000000Eu); // cancelled: unchanged
    QCOMPARE(d->Picture1(2)->colour().value, 0xFF0000u);
    // Black first, then the colour chosen last in this opening, not the swatch's own.
    QCOMPARE(ColorDialog::takeInitialColors(),
             (QList<QColor>{QColor(Qt::black), QColor(255, 0, 0), QColor(255, 0, 0)}));
    d->Command1_Click(11); // no such button
    QVERIFY(ColorDialog::takeInitialColors().isEmpty());
    QVERIFY(FileDialog::takeRecords().isEmpty());
}

QTEST_MAIN(TestItmpropLayout)
#include "tst_itmprop_layout.moc"
