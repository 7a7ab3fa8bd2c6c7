// "Item Properties" opened on an existing item: the row found by its key, only its own type tab
// usable, its values in the controls, and the missing-key message.

#include "editor/ColourSwatch.h"
#include "editor/Designmode.h"
#include "editor/TimeDateFormats.h"
#include "editor/itmprop.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneTypes.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

// Stores one item row in a fresh scene file, opens the dialog on that row's key and compares the
// filled widgets with the stored values. Qt Test runs init and cleanup around each test function
// and each data row, so no row or window carries over. Rows go through openItem, which writes to
// the file and hands the key to openKey; openKey builds the dialog on the context and design
// window made in init, and gives null when loading is refused.
class TestItmpropLoad : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void missingKeyClosesUnshown_data();
    void missingKeyClosesUnshown();
    void onlyTheItemsOwnTab_data();
    void onlyTheItemsOwnTab();
    void pictureSlots();
    void textValues();
    void timeDateFormat_data();
    void timeDateFormat();
    void action_data();
    void action();

private:
    // Usable only once init has made m_test, because the pointer is dereferenced unchecked.
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
    // The caller owns the dialog and must let it go before cleanup, since it holds a plain pointer
    // to the design window. A local variable in the test function does that.
    std::unique_ptr<itmprop> openItem(const ItemRecord& row);
    std::unique_ptr<itmprop> openKey(const QString& key);

    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
    std::unique_ptr<Designmode> m_designmode;
};

void TestItmpropLoad::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    FontDialog::setTestMode(true);
    ColorDialog::setTestMode(true);
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    // Decoys on both sides of the keys the tests use.
    m_fixture->addItem(m_scene, textItem(5, 0, 0, u"decoy before"_s));
    // Keys 5 and 70 enclose the 7, 8 and 9 used below, so a lookup that took the first or the last
    // row instead of the matching one would show wrong values.
    m_fixture->addItem(m_scene, hotspotItem(70, 0, 0, 10, 10));
    // Must be set before the design window is loaded: that window is given nothing but the
    // context, so this is its way to learn the scene.
    context().ScenePath = ScenePath(m_scene);
    m_designmode = std::make_unique<Designmode>(context());
    // A failure here makes Qt Test skip the test function, so no test runs with a half-made
    // window.
    QVERIFY(m_designmode->Form_Load());
}

void TestItmpropLoad::cleanup()
{
    // The design window goes first, while the context it was built on and the scene file still
    // exist; the fixture goes last.
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

std::unique_ptr<itmprop> TestItmpropLoad::openKey(const QString& key)
{
    // Starting from false lets a test tell a successful opening, which leaves the flag true, from
    // a refused one, which leaves it false.
    context().DialogReady = false; // as "Properties..." leaves it
    auto dialog = std::make_unique<itmprop>(context(), ItemDialogMode::edit(ItemKey(key.toInt())), m_designmode.get());
    if (!dialog->Form_Load())
        return nullptr;
    return dialog;
}

std::unique_ptr<itmprop> TestItmpropLoad::openItem(const ItemRecord& row)
{
    // The row is written after the design window has loaded the scene, so the values the dialog
    // shows cannot come from what that window read at load.
    m_fixture->addItem(m_scene, row);
    return openKey(QString::number(row.key));
}

void TestItmpropLoad::missingKeyClosesUnshown_data()
{
    QTest::addColumn<QString>("key");
    // A key is a number by its type: text that is none never reaches the dialog.
    QTest::newRow("no such key") << u"7"_s;
    // The first row's 7 falls in the gap between the decoys 5 and 70; -1 lies below both, so
    // neither end of the key range may be taken as a match.
    QTest::newRow("below every key") << u"-1"_s;
}

void TestItmpropLoad::missingKeyClosesUnshown()
{
    QFETCH(QString, key);
    std::unique_ptr<itmprop> d = openKey(key);
    QVERIFY(!d);
    // Taking the records also empties the list, so the count covers just this opening.
    const QList<MessageBox::Record> shown = MessageBox::takeRecords();
    QCOMPARE(shown.size(), 1);
    // The wording is compared exactly, and it differs from the message Save gives for a vanished
    // row, which has a small "error" and three dots.
    QCOMPARE(shown[0].text, u"Internal Error: Key "_s + key + u" not found."_s);
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
    QVERIFY(!context().DialogReady);
    // The missing row costs just this dialog: no end call has been recorded.
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

void TestItmpropLoad::onlyTheItemsOwnTab_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type <= 4; ++type)
        QTest::addRow("type %d", type) << type;
    // 9 matches none of the five tab indices, so the test expects each tab to be disabled and
    // makes no claim about which one is current.
    QTest::newRow("unknown type") << 9;
}

void TestItmpropLoad::onlyTheItemsOwnTab()
{
    QFETCH(int, type);
    // A hotspot row serves for each type because only itmType is changed; fields the other types
    // would use keep whatever the helper gave them.
    ItemRecord row = hotspotItem(7, 100, 100, 500, 500);
    row.itmType = qint16(type);
    std::unique_ptr<itmprop> d = openItem(row);
    QVERIFY(d);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(d->tabstrip()->isTabEnabled(i), i == type);
    if (type <= 4)
        QCOMPARE(d->tabstrip()->currentIndex(), type);
    // Clicking another tab does not switch it.
    d->show();
    // The click needs a shown window with its tabs laid out, or tabRect and the mouse event would
    // not meet a real tab.
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QTabBar* bar = d->tabstrip()->tabBar();
    // Aims at tab 3, or at tab 1 when 3 is the item's own, so the click lands on a foreign tab for
    // each type.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(type == 3 ? 1 : 3).center());
    if (type <= 4)
        QCOMPARE(d->tabstrip()->currentIndex(), type);
    // openKey had set this to false, so it was turned on while the dialog opened.
    QVERIFY(context().DialogReady);
    // The action tabs stay free.
    for (int i = 0; i < 3; ++i)
        QVERIFY(d->runtab()->isTabEnabled(i));
}

void TestItmpropLoad::pictureSlots()
{
    // An Animation whose mouse-over picture alone is embedded; the activate path was never written.
    ItemRecord row = hotspotItem(7, 100, 100, 500, 500);
    row.itmType = qint16(ItemType::Animation);
    row.itmPicEmbedded = false;
    row.itmPath = u"/pictures/inactive.bmp"_s;
    row.itmHPicEmbedded = true;
    row.itmHPicture = SceneFixture::pictureBytes(QSize(3, 3), Qt::red);
    // A path stored beside an embedded picture must not reach the box: slot 3 shows the
    // placeholder instead.
    row.itmHPath = u"/never/shown.bmp"_s;
    std::unique_ptr<itmprop> d = openItem(row);
    QVERIFY(d);
    QVERIFY(!d->Check1(2)->isChecked());
    QCOMPARE(d->Text1(2)->text(), u"/pictures/inactive.bmp"_s);
    QVERIFY(d->Check1(3)->isChecked());
    QCOMPARE(d->Text1(3)->text(), embeddedPlaceholder());
    // The activate flag and path are Null in the row, which reads as an unchecked box and an empty
    // path.
    QVERIFY(!d->Check1(4)->isChecked());
    QCOMPARE(d->Text1(4)->text(), QString());
    // Checking the boxes while filling warns of nothing.
    QVERIFY(MessageBox::takeRecords().isEmpty());

    // Needs its own key because 7 is already in the scene. A plain Picture uses slot 1, while an
    // Animation uses slots 2 to 4.
    ItemRecord picture = pictureItem(8, 0, 0, u"/not/shown.bmp"_s);
    picture.itmPicEmbedded = true;
    std::unique_ptr<itmprop> p = openItem(picture);
    QVERIFY(p);
    QVERIFY(p->Check1(1)->isChecked());
    QCOMPARE(p->Text1(1)->text(), embeddedPlaceholder());
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestItmpropLoad::textValues()
{
    ItemRecord row = zem::textItem(7, 0, 0, u"Hello there"_s);
    // The six parts are family, bold, italic, size, strikeout and underline, so this is bold,
    // upright, 10 points and underlined.
    row.itmFont = u"DejaVu Serif|True|False|10|False|True"_s;
    row.itmTextColor = u"255"_s;
    // Colours are stored as signed decimal text. Read as unsigned 32 bits, -2147483635 is
    // 4294967296 - 2147483635 = 2147483661, or 0x8000000D.
    row.itmHTextColor = u"-2147483635"_s;
    row.itmTooltip = u"A tip"_s;
    std::unique_ptr<itmprop> d = openItem(row);
    QVERIFY(d);
    QCOMPARE(d->fontbox()->text(), u"DejaVu Serif"_s);
    const QFont font = d->fontbox()->font();
    QCOMPARE(font.family(), u"DejaVu Serif"_s);
    QVERIFY(font.bold());
    QVERIFY(!font.italic());
    QCOMPARE(font.pointSizeF(), 10.0);
    QVERIFY(!font.strikeOut());
    QVERIFY(font.underline());
    QCOMPARE(d->Text1(7)->font(), font);
    QCOMPARE(d->Text1(7)->text(), u"Hello there"_s);
    QCOMPARE(d->Picture1(0)->colour().value, 0xFFu);
    QCOMPARE(d->Picture1(1)->colour().value, 0x8000000Du);
    QCOMPARE(d->Text2()->text(), u"A tip"_s);
    QCOMPARE(d->fontbox2()->text(), QString()); // the other sample is not touched

    // A size written with a comma reads as well; a FontSpec that does not parse keeps the default font.
    ItemRecord comma = zem::textItem(8, 0, 0, u"x"_s);
    comma.itmFont = u"DejaVu Sans|False|True|8,25|False|False"_s;
    std::unique_ptr<itmprop> c = openItem(comma);
    QVERIFY(c);
    QCOMPARE(c->fontbox()->font().pointSizeF(), 8.25);
    QVERIFY(c->fontbox()->font().italic());
    ItemRecord broken = zem::textItem(9, 0, 0, u"x"_s);
    broken.itmFont = u"no separators"_s;
    broken.itmTextColor = u"red"_s;
    std::unique_ptr<itmprop> b = openItem(broken);
    QVERIFY(b);
    QCOMPARE(b->fontbox()->font(), b->font());
    QCOMPARE(b->fontbox()->text(), QString());
    // "red" is no number, so the swatch keeps 0x80000007, which is the -2147483641 a new text item
    // saves.
    QCOMPARE(b->Picture1(0)->colour().value, 0x80000007u);
}

void TestItmpropLoad::timeDateFormat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("entry");
    QTest::newRow("d/m/yy") << u"d/m/yy"_s << 0;
    // Matching is case-sensitive: the same pattern is entry 16 in lower case and entry 14 in upper
    // case. A pattern that matches nothing selects entry 4.
    QTest::newRow("lower case am/pm") << u"hh:mm am/pm"_s << 16;
    QTest::newRow("upper case AM/PM") << u"hh:mm AM/PM"_s << 14;
    QTest::newRow("a/p") << u"hh:mm a/p"_s << 20;
    QTest::newRow("unknown") << u"yyyy-mm-dd"_s << 4;
    QTest::newRow("case differs from every entry") << u"HH:MM"_s << 4;
}

void TestItmpropLoad::timeDateFormat()
{
    QFETCH(QString, pattern);
    QFETCH(int, entry);
    ItemRecord row = zem::textItem(7, 0, 0, pattern);
    row.itmType = qint16(ItemType::TimeDate);
    row.itmFont = u"DejaVu Sans Mono|False|True|9.75|True|False"_s;
    row.itmTextColor = u"65280"_s;
    std::unique_ptr<itmprop> d = openItem(row);
    QVERIFY(d);
    QCOMPARE(d->Combo1(0)->currentIndex(), entry);
    QCOMPARE(d->fontbox2()->text(), u"DejaVu Sans Mono"_s);
    QVERIFY(d->fontbox2()->font().strikeOut());
    QCOMPARE(d->fontbox2()->font().pointSizeF(), 9.75);
    // 65280 is 0xFF00. Time/Date has its own sample and swatch, so the Text tab's fontbox stays
    // empty.
    QCOMPARE(d->Picture1(2)->colour().value, 0xFF00u);
    QCOMPARE(d->fontbox()->text(), QString());
}

void TestItmpropLoad::action_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("style"); // -1: Null
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("runStyle");
    QTest::addColumn<int>("sceneEntry");
    QTest::addColumn<int>("systemEntry");
    QTest::addColumn<bool>("sceneFileEnabled");
    QTest::addColumn<QString>("launchBox"); // Text1(0)
    QTest::addColumn<QString>("sceneBox");  // Text1(6)

    const QString p = u"/some/where"_s;
    QTest::newRow("launch maximized") << 0 << 3 << 0 << u"Maximized"_s << 0 << 0 << true << p << QString();
    QTest::newRow("launch hidden") << 0 << 0 << 0 << u"Hidden"_s << 0 << 0 << true << p << QString();
    // A style outside the known ones and a Null style both fall back to Normal.
    QTest::newRow("launch, unknown style") << 0 << 5 << 0 << u"Normal"_s << 0 << 0 << true << p << QString();
    QTest::newRow("launch, no style") << 0 << -1 << 0 << u"Normal"_s << 0 << 0 << true << p << QString();
    QTest::newRow("open scene") << 1 << -1 << 1 << u"Normal"_s << 0 << 0 << true << QString() << p;
    QTest::newRow("close scene") << 2 << -1 << 1 << u"Normal"_s << 1 << 0 << false << QString() << QString();
    QTest::newRow("switch scene") << 3 << -1 << 1 << u"Normal"_s << 2 << 0 << true << QString() << p;
    // The system list is not in action order: action 6 is entry 0, action 4 is entry 1 and action
    // 5 is entry 2.
    QTest::newRow("exit desktop") << 4 << -1 << 2 << u"Normal"_s << 0 << 1 << true << QString() << QString();
    QTest::newRow("exit windows") << 5 << -1 << 2 << u"Normal"_s << 0 << 2 << true << QString() << QString();
    QTest::newRow("run dialog") << 6 << -1 << 2 << u"Normal"_s << 0 << 0 << true << QString() << QString();
    QTest::newRow("unknown action") << 17 << -1 << 0 << u"Normal"_s << 0 << 0 << true << QString() << QString();
}

void TestItmpropLoad::action()
{
    QFETCH(int, action);
    QFETCH(int, style);
    QFETCH(int, tab);
    QFETCH(QString, runStyle);
    QFETCH(int, sceneEntry);
    QFETCH(int, systemEntry);
    QFETCH(bool, sceneFileEnabled);
    QFETCH(QString, launchBox);
    QFETCH(QString, sceneBox);
    ItemRecord row = hotspotItem(7, 0, 0, 10, 10);
    row.itmAction = qint16(action);
    // Path and parameters are stored whatever the action, so the empty boxes expected for other
    // actions show that the action decides what is displayed.
    row.itmLaunchPath = u"/some/where"_s;
    row.itmLaunchParams = u"-x \"two words\""_s;
    if (style >= 0)
        row.itmLaunchStyle = qint16(style);
    std::unique_ptr<itmprop> d = openItem(row);
    QVERIFY(d);
    QCOMPARE(d->runtab()->currentIndex(), tab);
    QCOMPARE(d->Combo2()->currentText(), runStyle);
    QCOMPARE(d->Combo3()->currentIndex(), sceneEntry);
    QCOMPARE(d->Combo4()->currentIndex(), systemEntry);
    QCOMPARE(d->Text1(6)->isEnabled(), sceneFileEnabled);
    QCOMPARE(d->Command1(10)->isEnabled(), sceneFileEnabled);
    QCOMPARE(d->Text1(0)->text(), launchBox);
    QCOMPARE(d->Text1(5)->text(), action == 0 ? u"-x \"two words\""_s : QString());
    QCOMPARE(d->Text1(6)->text(), sceneBox);
}

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(TestItmpropLoad)
#include "tst_itmprop_load.moc"
