// The editor's windows are whole in every font from 8 to 14 pt, in the Fusion and Windows styles and
// in a dark palette: each control inside its parent, none covering another, every text and tab caption
// fitting. At the default font each has its form size. Registered once more with QT_SCALE_FACTOR=2
// and 1.5.

#include "editor/Designmode.h"
#include "editor/FontSample.h"
#include "editor/Resizetool.h"
#include "editor/Sceneprops.h"
#include "editor/frmIntro.h"
#include "editor/itmprop.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/graphics/Twips.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/support/LayoutCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using layoutcheck::Look;

Q_DECLARE_METATYPE(Look)

namespace {

// A FontSample may paint in a smaller font than its font() reports, so ZEM_VERIFY_WHOLE is given
// this function to ask for the painted one; other widgets have no separate font and give nullopt.
std::optional<QFont> drawnFont(const QWidget* w)
{
    if (const auto* sample = qobject_cast<const FontSample*>(w))
        return sample->drawnFont();
    return std::nullopt;
}

} // namespace

// init() builds a new context, scene and design window for each data row, and open() makes the
// window under test on top of them.
class TestDialogLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void whole_data();
    void whole();
    void formSizeAtTheDefaultFont();
    void largeSampleFontsFitTheirBox_data();
    void largeSampleFontsFitTheirBox();

private:
    // Opens the named window as the editor would, in the current look.
    std::unique_ptr<QWidget> open(const QString& name);

    // Declared in order of dependence: members are destroyed in reverse, so the design window goes
    // before the scene folder and the context it was built on.
    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    std::unique_ptr<Designmode> m_designmode;
};

void TestDialogLayout::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    FontDialog::setTestMode(true);
    m_fixture = std::make_unique<SceneFixture>();
    m_test->context().ScenePath = ScenePath(m_fixture->createScene());
    m_fixture->addItem(m_test->context().ScenePath.text(), hotspotItem(1, 100, 200, 750, 375));
    m_designmode = std::make_unique<Designmode>(m_test->context());
    QVERIFY(m_designmode->Form_Load());
    m_test->context().CurrentKey = ItemKey(1);
}

void TestDialogLayout::cleanup()
{
    m_designmode.reset();
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
    m_test.reset();
}

std::unique_ptr<QWidget> TestDialogLayout::open(const QString& name)
{
    EditorContext& context = m_test->context();
    if (name == u"frmIntro")
        return std::make_unique<frmIntro>(context, QString());
    if (name == u"Resizetool")
        return std::make_unique<Resizetool>(context, m_designmode->commands(), m_designmode.get());
    if (name == u"Sceneprops") {
        auto d = std::make_unique<Sceneprops>(context, m_designmode.get());
        return d->Form_Load() ? std::move(d) : nullptr;
    }
    auto d = std::make_unique<itmprop>(context, ItemDialogMode::add(0, 0), m_designmode.get());
    return d->Form_Load() ? std::move(d) : nullptr;
}

void TestDialogLayout::whole_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Look>("look");
    for (const Look& look : layoutcheck::looks()) {
        for (const char* window : {"frmIntro", "Resizetool", "Sceneprops", "itmprop"})
            QTest::addRow("%s %s", window, qPrintable(look.name())) << QString::fromLatin1(window) << look;
    }
}

void TestDialogLayout::whole()
{
    QFETCH(QString, window);
    QFETCH(Look, look);
    // Declared before the window, so the window is built in this look and destroyed before the
    // scope ends.
    layoutcheck::LookScope scope(look);
    std::unique_ptr<QWidget> w = open(window);
    QVERIFY(w);
    ZEM_VERIFY_WHOLE(w.get(), drawnFont);
    // The fixed-size windows stay fixed, at no less than their form size.
    QCOMPARE(w->minimumSize(), w->maximumSize());
}

void TestDialogLayout::formSizeAtTheDefaultFont()
{
    layoutcheck::LookScope scope(Look{});
    const std::pair<const char*, QSize> forms[] = {
        {"frmIntro", twipsToPixelSize(5790, 4110)},
        {"Resizetool", twipsToPixelSize(4845, 915)},
        {"Sceneprops", twipsToPixelSize(5910, 3930)},
        // Wider than its form (5055 twips) by what its sixth type tab, "System Info", needs.
        {"itmprop", twipsToPixelSize(5985, 5760)},
    };
    for (const auto& [name, size] : forms) {
        std::unique_ptr<QWidget> w = open(QString::fromLatin1(name));
        QVERIFY(w);
        w->show();
        layoutcheck::settle(w.get());
        QVERIFY2(w->size() == size,
                 qPrintable(u"%1 is %2x%3"_s.arg(QString::fromLatin1(name)).arg(w->width()).arg(w->height())));
    }
}

void TestDialogLayout::largeSampleFontsFitTheirBox_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("pointSize");
    for (int size : {20, 28, 72}) {
        // The button is the Command1 index the test clicks: 5 sets the text font, 8 the time font.
        QTest::addRow("Text %d pt", size) << 5 << size;
        QTest::addRow("Time/Date %d pt", size) << 8 << size;
    }
}

void TestDialogLayout::largeSampleFontsFitTheirBox()
{
    QFETCH(int, button);
    QFETCH(int, pointSize);
    std::unique_ptr<QWidget> w = open(u"itmprop"_s);
    auto* d = static_cast<itmprop*>(w.get());
    QFont chosen(u"DejaVu Serif"_s);
    chosen.setPointSize(pointSize);
    chosen.setItalic(true);
    // Queued before the click, because Command1_Click asks FontDialog for the font and init() put
    // that dialog in test mode.
    FontDialog::queueFont(chosen);
    d->Command1_Click(button);
    // Tab indexes count from 0: button 5's sample is on tab 3, button 8's on tab 4.
    d->tabstrip()->setCurrentIndex(button == 5 ? 3 : 4);
    ZEM_VERIFY_WHOLE(d, drawnFont);

    FontSample* sample = static_cast<FontSample*>(button == 5 ? d->fontbox() : d->fontbox2());
    // Drawn in the chosen face and style, smaller; kept and saved at the size chosen.
    QCOMPARE(sample->text(), chosen.family());
    QCOMPARE(sample->drawnFont().family(), chosen.family());
    QVERIFY(sample->drawnFont().italic());
    // In the 20 pt rows the painted size must be under 20, while font() still equals the full 20
    // pt choice.
    QVERIFY(sample->drawnFont().pointSizeF() < pointSize);
    QCOMPARE(sample->font(), chosen);
    const ItemDialogValues v = d->values();
    QCOMPARE(button == 5 ? v.textFont : v.timeFont, fontSpecOf(chosen));
    // The Text tab's text box shows the item's text at its real size.
    if (button == 5) {
        QCOMPARE(d->Text1(7)->font(), chosen);
        QVERIFY(d->Text1(7)->height() >= QFontMetrics(chosen).height());
    }
}

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
