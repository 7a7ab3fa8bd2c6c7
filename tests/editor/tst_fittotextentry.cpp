// "Fit to Text" on the element menu: only on text and time/date labels, sizing the item so that its
// caption shows whole, as one undo step written at once.

#include "editor/Designmode.h"
#include "editor/EditorContext.h"
#include "editor/menuhost.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/Twips.h"
#include "scene/DateTimeFormat.h"
#include "scene/SceneTypes.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QStaticText>
#include <QTest>
#include <QTextOption>
#include <QUndoStack>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

constexpr qint32 kHotspot = 1;
constexpr qint32 kText = 2;
constexpr qint32 kClock = 3;
const QString kClockPattern = u"dddd, mmmm d  hh:nn AM/PM"_s;

// The caption's height as the canvas lays it out in a box this wide: taller than one line once it wraps.
double laidOutHeight(const CanvasElement& e, int width)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    QStaticText layout;
    layout.setTextFormat(Qt::PlainText);
    layout.setTextOption(option);
    layout.setTextWidth(width);
    layout.setText(e.text());
    layout.prepare(QTransform(), e.font());
    return layout.size().height();
}

} // namespace

class TestFitToTextEntry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void onlyOnLabels_data();
    void onlyOnLabels();
    void textCaptionShowsWhole();
    void clockHoldsItsWidestCaption();
    void missingRowIsReported();

private:
    EditorContext& context() { return m_test->context(); }
    std::unique_ptr<Designmode> openScene();
    // A right-click on the element, as the user opens its menu; the menu is left open.
    void openMenuOn(Designmode& d, Family family, qint16 index);

    std::unique_ptr<EditorTestContext> m_test;
    std::unique_ptr<SceneFixture> m_fixture;
    QString m_scene;
};

void TestFitToTextEntry::init()
{
    EditorTestEnvironment::setUp();
    m_test = std::make_unique<EditorTestContext>();
    m_fixture = std::make_unique<SceneFixture>();
    m_scene = m_fixture->createScene();
    m_fixture->addItem(m_scene, hotspotItem(kHotspot, 150, 300, 750, 750));
    // Too narrow for its caption: it shows as "Open a", the rest wrapped out of sight.
    ItemRecord text = textItem(kText, 1500, 300, u"Open a terminal"_s);
    text.itmWidth = 900;
    text.itmFont = u"DejaVu Serif|True|True|12|False|False"_s;
    m_fixture->addItem(m_scene, text);
    ItemRecord clock = textItem(kClock, 1500, 1500, kClockPattern);
    clock.itmType = qint16(ItemType::TimeDate);
    clock.itmWidth = 600;
    m_fixture->addItem(m_scene, clock);
}

void TestFitToTextEntry::cleanup()
{
    EditorTestEnvironment::tearDown();
    m_fixture.reset();
}

std::unique_ptr<Designmode> TestFitToTextEntry::openScene()
{
    return m_test->openDesignWindow(m_scene);
}

void TestFitToTextEntry::openMenuOn(Designmode& d, Family family, qint16 index)
{
    QTest::mouseClick(d.canvas(), Qt::RightButton, {}, d.surface()->element(family, index)->pos() + QPoint(3, 3));
    QTRY_VERIFY(d.menus()->oc()->isVisible());
}

void TestFitToTextEntry::onlyOnLabels_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("shown");
    QTest::newRow("text") << int(Family::objlabel) << 1 << true;
    QTest::newRow("time/date") << int(Family::objlabel) << 2 << true;
    QTest::newRow("hotspot") << int(Family::objimage) << 1 << false;
}

void TestFitToTextEntry::onlyOnLabels()
{
    QFETCH(int, family);
    QFETCH(int, index);
    QFETCH(bool, shown);
    auto d = openScene();
    QVERIFY(d);
    // Opened on a label first, so that a later menu must hide the entry again.
    openMenuOn(*d, Family::objlabel, 1);
    d->menus()->oc()->hide();
    openMenuOn(*d, Family(family), qint16(index));
    QStringList entries;
    for (const QAction* a : d->menus()->oc()->actions()) {
        if (a->isVisible())
            entries << (a->isSeparator() ? u"-"_s : a->text());
    }
    QStringList expected{u"Resize Object..."_s, u"Properties..."_s, u"-"_s, u"Delete this Object"_s, u"-"_s, u"Exit"_s};
    if (shown)
        expected.insert(1, u"Fit to Text"_s);
    QCOMPARE(entries, expected);
    d->menus()->oc()->hide();
}

void TestFitToTextEntry::textCaptionShowsWhole()
{
    auto d = openScene();
    QVERIFY(d);
    const CanvasElement* e = d->surface()->element(Family::objlabel, 1);
    const double oneLine = laidOutHeight(*e, 100000);
    QVERIFY(laidOutHeight(*e, e->size().width()) > oneLine); // wrapped: "Open a" shows

    openMenuOn(*d, Family::objlabel, 1);
    d->menus()->oc()->hide();
    d->menus()->mnuFit()->trigger();
    QTRY_COMPARE(d->commands()->undoStack()->count(), 1);
    QCOMPARE(d->commands()->undoStack()->undoText(), u"Fit to Text"_s);

    // The whole caption on one line, its descenders inside the box; the top-left stays.
    QCOMPARE(laidOutHeight(*e, e->size().width()), oneLine);
    QVERIFY(e->size().height() >= QFontMetricsF(e->font()).height());
    QVERIFY(QFontMetricsF(e->font()).tightBoundingRect(e->text()).right() <= e->size().width());
    const QRectF fitted = d->surface()->twipsGeometry(Family::objlabel, 1);
    QCOMPARE(fitted.topLeft(), QPointF(1500, 300));
    QCOMPARE(e->geometry(), twipsToPixels(fitted.left(), fitted.top(), fitted.width(), fitted.height()));
    // Whole pixels, written at once.
    QCOMPARE(std::fmod(fitted.width(), kTwipsPerPixel), 0.0);
    const std::optional<ItemRecord> row = m_fixture->item(m_scene, kText);
    QVERIFY(row);
    QCOMPARE(QRectF(*row->itmLeft, *row->itmTop, *row->itmWidth, *row->itmHeight), fitted);

    d->commands()->undoStack()->undo();
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 1), QRectF(1500, 300, 900, 255));
    QCOMPARE(m_fixture->item(m_scene, kText)->itmWidth, 900);
}

void TestFitToTextEntry::clockHoldsItsWidestCaption()
{
    auto d = openScene();
    QVERIFY(d);
    openMenuOn(*d, Family::objlabel, 2);
    d->menus()->oc()->hide();
    d->menus()->mnuFit()->trigger();
    QTRY_COMPARE(d->commands()->undoStack()->count(), 1);

    // Every caption of the year ahead fits, whatever day and hour it is.
    const CanvasElement* e = d->surface()->element(Family::objlabel, 2);
    const QFontMetricsF metrics(e->font());
    const DateTimeLocale locale = DateTimeLocale::system();
    const QDate today = QDate::currentDate();
    double widest = 0;
    for (int day = 0; day < 366; ++day) {
        for (int hour : {0, 9, 12, 23}) {
            const QDateTime at(today.addDays(day), QTime(hour, 58), Qt::UTC);
            widest = std::max(widest, metrics.horizontalAdvance(FormatDateTime(at, kClockPattern, locale)));
        }
    }
    QVERIFY2(widest <= e->size().width(), qPrintable(u"%1 > %2"_s.arg(widest).arg(e->size().width())));
    QCOMPARE(laidOutHeight(*e, e->size().width()), laidOutHeight(*e, 100000));
    QCOMPARE(m_fixture->item(m_scene, kClock)->itmWidth, qint32(pixelsToTwips(e->size().width())));
}

void TestFitToTextEntry::missingRowIsReported()
{
    auto d = openScene();
    QVERIFY(d);
    openMenuOn(*d, Family::objlabel, 1);
    d->menus()->oc()->hide();
    // Gone from the file behind the editor's back.
    QCOMPARE(m_fixture->open(m_scene)->deleteItem(kText).valueOr(false), true);
    d->menus()->mnuFit_Click();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().text.contains(u"Key 2"_s), qPrintable(boxes.first().text));
    QCOMPARE(d->surface()->twipsGeometry(Family::objlabel, 1), QRectF(1500, 300, 900, 255));
    QCOMPARE(d->commands()->undoStack()->count(), 0);
}

QTEST_MAIN(TestFitToTextEntry)
#include "tst_fittotextentry.moc"
