// System Info items in the editor: added through Item Properties (the tab, its pattern and list of
// tokens), shown on the design surface with the text they make now and again each second, reopened,
// not offered in format-1 files, and fitted to the widest text their pattern makes. Values come from
// copies of /proc and /sys files in tests/data/sysinfo/machine.

#include "editor/ColourSwatch.h"
#include "editor/Designmode.h"
#include "editor/SystemInfoTokens.h"
#include "editor/itmprop.h"
#include "editor/menuhost.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/DbMapped.h"
#include "scene/FontSpec.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/CheckResult.h"
#include "tests/support/SystemFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// The item type's number doubles as its tab's index in the dialog, so one constant serves for
// both. The format-1 test also relies on it to treat every lower index as a tab that stays
// visible.
constexpr int kSystemTab = int(ItemType::SystemInfo);

// Starts from a plain text item and changes only the type, colours and font. Colours are stored as
// decimal text with red in the low byte, so 255 is pure red and 16711680 (255 * 65536) is pure
// blue.
ItemRecord systemItem(qint32 key, const QString& pattern)
{
    ItemRecord item = textItem(key, 300, 300, pattern);
    item.itmType = qint16(ItemType::SystemInfo);
    item.itmTextColor = u"255"_s;
    item.itmHTextColor = u"16711680"_s;
    item.itmFont = u"DejaVu Serif|True|False|12|False|False"_s;
    return item;
}

} // namespace

// Each test gets its own context, folder, machine copy and scene from init(). Tests either open
// the design window themselves or let openDialog() do it, then compare three things: the dialog's
// fields, the row stored in the scene and the label on the surface.
class TestSystemInfo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void addThroughItemProperties();
    void surfaceShowsTheTextNowAndEachSecond();
    void reopensWithItsValues();
    void notOfferedInFormat1Files();
    void fitToTextHoldsTheWidestText();

private:
    EditorContext& context() { return m_test->context(); }
    std::unique_ptr<itmprop> openDialog(const ItemDialogMode& mode);

    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    std::unique_ptr<Designmode> m_designmode;
    QString m_machine; // a copy the tests may change
    // Path that openDialog() opens when there is no window yet, so a test that wants another scene
    // must set this before the call.
    QString m_scene;
};

void TestSystemInfo::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_machine = test::copySystemFixture(m_fixture->path(u"sys"_s));
    // Put in place before any window opens, so that every value shown comes from the copy and
    // stays predictable.
    context().sampler = std::make_unique<SystemSampler>(m_machine);
    m_scene = m_fixture->createScene();
}

// The window goes first, since it works with the context and with a scene in the fixture's folder.
// Were it kept, openDialog() would reuse it in the next test with the old scene.
void TestSystemInfo::cleanup()
{
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

// Opens the design window on first use and reuses it afterwards. Returns null if the window or the
// dialog fails to load. The dialog holds a plain pointer to the window, so it must be destroyed
// before the window is.
std::unique_ptr<itmprop> TestSystemInfo::openDialog(const ItemDialogMode& mode)
{
    if (!m_designmode) {
        m_designmode = m_test->openDesignWindow(m_scene, false);
        if (!m_designmode)
            return nullptr;
    }
    auto dialog = std::make_unique<itmprop>(context(), mode, m_designmode.get());
    if (!dialog->Form_Load())
        return nullptr;
    return dialog;
}

void TestSystemInfo::addThroughItemProperties()
{
    std::unique_ptr<itmprop> d = openDialog(ItemDialogMode::add(1500, 900));
    QVERIFY(d);
    QCOMPARE(d->tabstrip()->tabText(kSystemTab), u"System Info"_s);
    QVERIFY(d->tabstrip()->isTabVisible(kSystemTab));
    QCOMPARE(d->Text1(8)->text(), u"CPU {cpu}"_s);

    // The tokens, each with what it shows now, as the time/date list shows its patterns.
    QComboBox* tokens = d->Combo1(1);
    QCOMPARE(tokens->count(), systemInfoTokens().size());
    QCOMPARE(tokens->currentIndex(), -1);
    const int percent = tokens->findData(u"{mem.percent}"_s);
    QVERIFY(percent >= 0);
    QCOMPARE(tokens->itemText(percent), u"75 %  ({mem.percent})"_s);
    QCOMPARE(tokens->itemText(tokens->findData(u"{host}"_s)), u"fixture-host  ({host})"_s);

    // A choice goes into the pattern at the cursor.
    d->tabstrip()->setCurrentIndex(kSystemTab);
    d->Text1(8)->setText(u"RAM  on"_s);
    // Position 4 lies between the two spaces of "RAM  on", so the token lands with one space on
    // either side.
    d->Text1(8)->setCursorPosition(4);
    d->Combo1_Click(percent);
    QCOMPARE(d->Text1(8)->text(), u"RAM {mem.percent} on"_s);
    // The list falls back to no selection after a choice: it inserts tokens and holds no value of
    // its own.
    QCOMPARE(tokens->currentIndex(), -1);
    // Moves the cursor without selecting, so the next insert adds to the text and replaces
    // nothing.
    d->Text1(8)->end(false);
    d->Text1(8)->insert(u" "_s);
    d->Combo1_Click(tokens->findData(u"{host}"_s));
    d->Picture1(3)->setColour(OleColour::fromRgb(255, 0, 0));
    d->Picture1(4)->setColour(OleColour::fromRgb(0, 255, 0));
    // The outer spaces are there to be trimmed: the row must hold just "Memory".
    d->Text2()->setText(u"  Memory  "_s);

    d->Command2_Click(0);
    QVERIFY(d->saved());
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, 1);
    QVERIFY(row);
    QCOMPARE(row->itmType, std::optional<qint16>(qint16(ItemType::SystemInfo)));
    QCOMPARE(row->itmString, std::optional(u"RAM {mem.percent} on {host}"_s));
    QCOMPARE(row->itmTextColor, std::optional(u"255"_s));
    // Green sits in the second byte: 255 * 256 = 65280.
    QCOMPARE(row->itmHTextColor, std::optional(u"65280"_s));
    QVERIFY(row->itmFont && parseFontSpec(*row->itmFont));
    QCOMPARE(row->itmTooltip, std::optional(u"Memory"_s));
    // Only the position was given to the dialog; 2200 by 255 is the size a new item receives.
    QCOMPARE(QRect(*row->itmLeft, *row->itmTop, *row->itmWidth, *row->itmHeight), QRect(1500, 900, 2200, 255));

    const CanvasElement* label = m_designmode->surface()->element(Family::objlabel, 1);
    QVERIFY(label);
    QCOMPARE(label->text(), u"RAM 75 % on fixture-host"_s);
    QCOMPARE(label->textColour(), QColor(Qt::red));
}

void TestSystemInfo::surfaceShowsTheTextNowAndEachSecond()
{
    m_fixture->addItem(m_scene, systemItem(1, u"Used {mem.percent}"_s));
    m_designmode = m_test->openDesignWindow(m_scene, false);
    QVERIFY(m_designmode);
    const CanvasElement* label = m_designmode->surface()->element(Family::objlabel, 1);
    QCOMPARE(label->text(), u"Used 75 %"_s);
    // Half of the total is now available: (8000000 - 4000000) / 8000000 gives 50 %. Nothing else
    // prompts the label, so the new text can only arrive through its regular update.
    test::writeTestFile(m_machine + u"/proc/meminfo"_s,
                        "MemTotal: 8000000 kB\nMemAvailable: 4000000 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n");
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), u"Used 50 %"_s, 5000);
    // A label taken off the surface is read no more.
    m_designmode->deleteItems({ItemKey(1)});
    const int read = context().systemSampler().filesRead();
    // Longer than the one-second update, so a label still being read would have raised the count
    // by now.
    QTest::qWait(1200);
    QCOMPARE(context().systemSampler().filesRead(), read);
}

void TestSystemInfo::reopensWithItsValues()
{
    m_fixture->addItem(m_scene, systemItem(1, u"{uptime} up"_s));
    std::unique_ptr<itmprop> d = openDialog(ItemDialogMode::edit(ItemKey(1)));
    QVERIFY(d);
    QCOMPARE(d->tabstrip()->currentIndex(), kSystemTab);
    // An existing item keeps its type, so every other tab is disabled while it is edited.
    for (int i = 0; i < d->tabstrip()->count(); ++i)
        QCOMPARE(d->tabstrip()->isTabEnabled(i), i == kSystemTab);
    QCOMPARE(d->Text1(8)->text(), u"{uptime} up"_s);
    QCOMPARE(d->fontbox3()->text(), u"DejaVu Serif"_s);
    QCOMPARE(d->Picture1(3)->colour().value, 255u);
    QCOMPARE(d->Picture1(4)->colour().value, 16711680u);

    d->Text1(8)->setText(u"{load}"_s);
    d->Command2_Click(0);
    QVERIFY(d->saved());
    QCOMPARE(m_fixture->item(m_scene, 1)->itmString, std::optional(u"{load}"_s));
    // Saving refreshes the open surface too, here with the load figures from the machine copy.
    QCOMPARE(m_designmode->surface()->element(Family::objlabel, 1)->text(), u"0.52 0.58 0.59"_s);
}

void TestSystemInfo::notOfferedInFormat1Files()
{
    // Older versions read only format 1 and would show nothing for such an item.
    m_scene = m_fixture->path(u"old.zem"_s);
    QVERIFY_OK(CreateSceneFile(ScenePath(m_scene), 1));
    // The System Info type is asked for on purpose: with its tab hidden, the dialog must fall back
    // to the first one.
    std::unique_ptr<itmprop> d = openDialog(ItemDialogMode::add(0, 0, ItemType::SystemInfo));
    QVERIFY(d);
    QVERIFY(!d->tabstrip()->isTabVisible(kSystemTab));
    QCOMPARE(d->tabstrip()->currentIndex(), 0);
    for (int i = 0; i < kSystemTab; ++i)
        QVERIFY(d->tabstrip()->isTabVisible(i));

    // In a format-2 file, an add for a System Info item opens on its tab.
    m_scene = m_fixture->createScene(u"new.zem"_s);
    // Dialog before window, because it points to it. The window must go as well, or openDialog()
    // would keep using the one on the format-1 file.
    d.reset();
    m_designmode.reset();
    d = openDialog(ItemDialogMode::add(0, 0, ItemType::SystemInfo));
    QVERIFY(d);
    QCOMPARE(d->tabstrip()->currentIndex(), kSystemTab);
}

void TestSystemInfo::fitToTextHoldsTheWidestText()
{
    m_fixture->addItem(m_scene, systemItem(1, u"CPU {cpu} swap {swap.used}"_s));
    m_designmode = m_test->openDesignWindow(m_scene);
    QVERIFY(m_designmode);
    const CanvasElement* label = m_designmode->surface()->element(Family::objlabel, 1);
    QTest::mouseClick(m_designmode->canvas(), Qt::RightButton, {}, label->pos() + QPoint(3, 3));
    QTRY_VERIFY(m_designmode->menus()->oc()->isVisible());
    m_designmode->menus()->oc()->hide();
    // This is the action's own visible flag, which hiding the menu does not change.
    QVERIFY(m_designmode->menus()->mnuFit()->isVisible());
    m_designmode->menus()->mnuFit()->trigger();
    // The fit must land as exactly one undo step; the wait lets it finish before the size is
    // measured.
    QTRY_COMPARE(m_designmode->commands()->undoStack()->count(), 1);

    // 100 % and four figures in each unit up to the largest one swap reaches (2 GiB here): whatever the
    // values do, the text fits.
    const QFontMetricsF metrics(label->font());
    double widest = 0;
    for (const QString& unit : {u"KiB"_s, u"MiB"_s, u"GiB"_s}) {
        // Both have four characters, but which is wider depends on the font, so all six pairings
        // with the units are measured.
        for (const QString& figures : {u"1023"_s, u"99.9"_s})
            widest = std::max(widest, metrics.horizontalAdvance(u"CPU 100 % swap %1 %2"_s.arg(figures, unit)));
    }
    QVERIFY2(widest <= label->size().width(), qPrintable(u"%1 for %2"_s.arg(label->size().width()).arg(widest)));
    // Only the size changes: the label still shows the current values, not the wide sample it was
    // measured for.
    QCOMPARE(label->text(), u"CPU 15 % swap 1.0 GiB"_s);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
