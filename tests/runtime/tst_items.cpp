// Building items: elements of every kind, the item table, tags, pictures at their own size, and
// the error-log lines of failed steps. Then hovering and the time/date timer.
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/graphics/OleColours.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "scene/SceneTypes.h"
#include "sceneview/SceneCanvas.h"

#include <QPaintEvent>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

namespace {
// Counts paint events of a window and its canvas; with an area, only those that paint some of it.
class PaintCounter : public QObject {
public:
    // The filter sits on the application, so it sees the paint events of the window and of all its
    // children without being installed on each. The area is in the window's coordinates; a null
    // one counts every paint.
    explicit PaintCounter(QWidget* window, const QRect& area = {}) : m_window(window), m_area(area)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Native window objects can receive paint events too. The type check keeps them out, so
        // that the cast holds.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // A paint region is given in the coordinates of the widget that is painted. It is
            // moved into the window's before it is compared with the area.
            const QRegion painted = static_cast<QPaintEvent*>(event)->region().translated(w->mapTo(m_window, QPoint()));
            if ((w == m_window || m_window->isAncestorOf(w)) && (m_area.isNull() || painted.intersects(m_area)))
                ++count;
        }
        // The event is passed on, so counting does not stop the painting.
        return false;
    }

private:
    // Not owned. The window has to outlive the counter.
    QWidget* m_window;
    QRect m_area;
};

// Opens the built scene and waits until it is exposed, since the tests read visibility, pointer
// shapes and paint events. Null stands for a failed opening or a timeout, which the callers catch
// with QVERIFY.
ZEMScene* openScene(Fakes& fakes, SceneBuilder& scene)
{
    ZEMScene* window = fakes.zemMain().OpenSceneWindow(scene.path());
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

// Colours are stored as decimal text with red in the lowest byte, the reverse of the usual RGB
// order: red is "255" and blue is "16711680".
const QString red = QString::number(0x0000FF);
const QString blue = QString::number(0xFF0000);
} // namespace

class tst_Items : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buildsEveryKind();
    void picturesKeepTheirOwnSize();
    void laterElementsStackAbove();
    void labelsTakeFontColourAndPlainText();
    void timerStartsOnlyForTimeDate();
    void failedStepsLogTheRememberedPath_data();
    void failedStepsLogTheRememberedPath();
    void hoverSwapsAndRestores();
    void hoverHighlightsNewBeforeRestoringOld();
    void hoverIgnoresUnusableColour();
    void mouseMovesDriveHoverWithoutRepaintInsideAnItem();
    void timerRefreshesEveryTimeDateCaption();
};

void tst_Items::initTestCase()
{
    ZEMMain::setUpApplication();
    // When the last window of one test goes, the application must not quit, as later tests still
    // need its event loop.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

// Builds one scene with every kind of item and follows each row to its place in the item table,
// its element, its tag and its position. Table and elements are counted apart, so most checks are
// about how the two numberings stay in step.
void tst_Items::buildsEveryKind()
{
    Fakes fakes;
    const QString pic = writePicture(fakes.file(u"p.png"_s), QSize(10, 10), Qt::red);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 6000, 6000));
    const QList<Row> rows = {
        hotspotRow(QRect(150, 150, 300, 300), u"hot"_s),
        pictureRow(QRect(600, 150, 300, 300), pic, u"linked"_s),
        embeddedPictureRow(QRect(1050, 150, 300, 300), pictureBytes(QSize(12, 8), Qt::green), u"embedded"_s),
        animationRow(QRect(1500, 150, 300, 300), pic, pic, pic, u"anim"_s),
        textRow(QRect(150, 900, 1500, 300), u"Hello"_s, red, blue),
        timeDateRow(QRect(150, 1350, 1500, 300), u"yyyy"_s),
        hotspotRow(QRect(150, 1800, 300, 300), u"odd type"_s),
        hotspotRow(QRect(600, 1800, 300, 300), u"after"_s),
    };
    for (int i = 0; i < rows.size(); ++i) {
        Row r = rows[i];
        // No kind of item has type 7. Row 6 shows what becomes of an entry that cannot be built.
        if (i == 6)
            r.record.itmType = 7;
        r.record.itmPassword = u"secret"_s;
        // A value counts only if its field is in the set; without this line the password would be
        // written as Null.
        r.fields.insert(ItemField::ItmPassword);
        scene.item(r.record, r.fields);
    }

    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    const auto& table = window->itemTable();
    QCOMPARE(table.size(), size_t(8));
    // Element index per entry; the odd type makes none but keeps its place.
    const QList<int> elementIndex = {1, 2, 3, 1, 1, 1, 0, 4};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(int(table[size_t(i)].elementIndex), elementIndex[i]);
    QCOMPARE(table[6].type, qint16(7));
    QCOMPARE(table[7].tooltip, u"after"_s);
    QCOMPARE(table[0].password, u"secret"_s);

    // Four elements and the template; the arrays below have one element and the template.
    QCOMPARE(window->picctrl().count(), 5);
    QCOMPARE(window->anictrl().count(), 2);
    QCOMPARE(window->anictrl2().count(), 2);
    QCOMPARE(window->anictrl3().count(), 2);
    QCOMPARE(window->labelctrl().count(), 2);
    QCOMPARE(window->tdctrl().count(), 2);

    // Templates never show; tags are the entries' indices as text.
    QVERIFY(!window->picctrl()[0]->isVisible());
    QVERIFY(!window->labelctrl()[0]->isVisible());
    // Tags lead from an element back to its entry. Element 4 carries 7 and not 3, because rows 3
    // to 5 went to other arrays and row 6 made no element.
    const QStringList picTags = {u"0"_s, u"1"_s, u"2"_s, u"7"_s};
    for (int i = 1; i <= 4; ++i) {
        QCOMPARE(window->picctrl()[i]->tag(), picTags[i - 1]);
        QVERIFY(window->picctrl()[i]->isVisible());
        // Each element shows the icon pointer, the background the window's own.
        QTest::mouseMove(window->canvas(), window->picctrl()[i]->geometry().center());
        QTRY_COMPARE(window->canvas()->cursor().shape(), Qt::BitmapCursor);
    }
    // The window is 400 pixels wide and high and the items end well before (300, 300), so this is
    // bare background.
    QTest::mouseMove(window->canvas(), QPoint(300, 300));
    QTRY_COMPARE(window->canvas()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window->picctrl()[1]->toolTip(), u"hot"_s);
    // Twips divided by 15: 150 gives 10 and 300 gives 20.
    QCOMPARE(window->picctrl()[1]->geometry(), QRect(10, 10, 20, 20));
    // A hotspot is a picture element without a picture, so it takes the mouse but shows nothing.
    QVERIFY(window->picctrl()[1]->picture().isNull());
    QCOMPARE(window->picctrl()[3]->picture().size(), QSize(12, 8));
    // The row after the odd type is placed by its own rectangle, 600 / 15 = 40 and 1800 / 15 =
    // 120.
    QCOMPARE(window->picctrl()[4]->geometry(), QRect(40, 120, 20, 20));

    // The three elements of an animation share index, tag, corner and tooltip; only the first shows.
    for (const auto* array : {&window->anictrl(), &window->anictrl2(), &window->anictrl3()}) {
        QCOMPARE((*array)[1]->tag(), u"3"_s);
        QCOMPARE((*array)[1]->pos(), QPoint(100, 10));
        QCOMPARE((*array)[1]->toolTip(), u"anim"_s);
    }
    QVERIFY(window->anictrl()[1]->isVisible());
    QVERIFY(!window->anictrl2()[1]->isVisible());
    QVERIFY(!window->anictrl3()[1]->isVisible());

    QCOMPARE(window->labelctrl()[1]->text(), u"Hello"_s);
    QCOMPARE(window->labelctrl()[1]->tag(), u"4"_s);
    // The format "yyyy" gives the bare year, which does not change while the test runs.
    QCOMPARE(window->tdctrl()[1]->text(), QString::number(QDate::currentDate().year()));
    QCOMPARE(window->tdctrl()[1]->tag(), u"5"_s);
    // The only line is about the background. The unknown type is passed over without an entry in
    // the log.
    QCOMPARE(fakes.errlogEntries(), QStringList{u"Background picture not found..."_s});
}

void tst_Items::picturesKeepTheirOwnSize()
{
    Fakes fakes;
    const QString small = writePicture(fakes.file(u"small.png"_s), QSize(32, 32), Qt::red);
    const QString big = writePicture(fakes.file(u"big.png"_s), QSize(40, 20), Qt::green);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 6000, 6000), colourText(Qt::white));
    // The stored 2000 twips would be 133 pixels. The loaded picture's 32 x 32 must win.
    Row r = pictureRow(QRect(300, 300, 2000, 2000), small);
    scene.item(r.record, r.fields);
    r = animationRow(QRect(3000, 300, 100, 100), small, big, small);
    scene.item(r.record, r.fields);

    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    // 32 x 32 pixels are 480 x 480 twips, whatever the stored rectangle.
    QCOMPARE(window->picctrl()[1]->geometry(), QRect(20, 20, 32, 32));
    QCOMPARE(window->anictrl()[1]->geometry(), QRect(200, 20, 32, 32));
    // Each picture of an animation has its own size: the mouse-over one is 40 x 20 at the same
    // corner, so the element under the mouse can change its extent.
    QCOMPARE(window->anictrl2()[1]->geometry(), QRect(200, 20, 40, 20));
    const QImage shot = window->grab().toImage();
    QCOMPARE(shot.pixelColor(20, 20), QColor(Qt::red));
    // The last pixel of the picture is 20 + 32 - 1 = 51; column 52 in the next line is already
    // background.
    QCOMPARE(shot.pixelColor(51, 51), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(52, 40), QColor(Qt::white));
    // Only the picture's own area takes the mouse.
    QCOMPARE(window->canvas()->elementAt(QPoint(40, 40)), window->picctrl()[1]);
    // This point lies inside the stored rectangle but outside the picture, so it would find the
    // element if the stored size were still in use.
    QCOMPARE(window->canvas()->elementAt(QPoint(60, 60)), nullptr);
}

// The hotspot covers 0 to 99 and the label 50 to 149 both ways. At (75, 75) they overlap and the
// later row wins, although the two belong to different arrays; at (25, 25) there is only the
// hotspot.
void tst_Items::laterElementsStackAbove()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row first = hotspotRow(QRect(0, 0, 1500, 1500));
    Row second = textRow(QRect(750, 750, 1500, 1500), u"over"_s, red, blue);
    scene.item(first.record, first.fields);
    scene.item(second.record, second.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    QCOMPARE(window->canvas()->elementAt(QPoint(75, 75)), window->labelctrl()[1]);
    QCOMPARE(window->canvas()->elementAt(QPoint(25, 25)), window->picctrl()[1]);
}

void tst_Items::labelsTakeFontColourAndPlainText()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    // The two numbers are system colours: with the high bit set, the low byte is an index.
    // -2147483641 is hex 80000007, index 7, and -2147483634 is hex 8000000E, index 14. The font
    // text lists name, bold, italic, size, strikeout and underline in that order.
    Row r = textRow(QRect(0, 0, 1500, 600), u"<b>a & b</b> wraps at word breaks"_s, u"-2147483641"_s, u"-2147483634"_s,
                    u"Arial|True|False|12|False|True"_s);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    // The text is kept as it stands; how a caption is drawn (plain, wrapped, clipped, transparent,
    // left-aligned) is the canvas's, tested with it.
    const CanvasElement* label = window->labelctrl()[1];
    QVERIFY(label->isText());
    QCOMPARE(label->text(), u"<b>a & b</b> wraps at word breaks"_s);
    // A label keeps its stored size, 1500 / 15 by 600 / 15, unlike a picture.
    QCOMPARE(label->size(), QSize(100, 40));
    QCOMPARE(label->font().family(), u"Arial"_s);
    QVERIFY(label->font().bold());
    QVERIFY(!label->font().italic());
    QCOMPARE(label->font().pointSizeF(), 12.0);
    QVERIFY(!label->font().strikeOut());
    QVERIFY(label->font().underline());
    // Menu text colour, and the highlight text colour under the mouse.
    QCOMPARE(label->textColour(), *systemColour(7));
    window->HoverItem(0);
    QCOMPARE(label->textColour(), *systemColour(14));
}

// Only a scene with a time/date item needs ticks. The format decides how often: one that shows
// seconds asks for a tick each second.
void tst_Items::timerStartsOnlyForTimeDate()
{
    Fakes fakes;
    SceneBuilder without(fakes.file(u"a.zem"_s));
    Row r = textRow(QRect(0, 0, 1500, 300), u"x"_s, red, blue);
    without.item(r.record, r.fields);
    SceneBuilder with(fakes.file(u"b.zem"_s));
    r = timeDateRow(QRect(0, 0, 1500, 300), u"hh:mm:ss"_s);
    with.item(r.record, r.fields);

    QPointer<ZEMScene> a = openScene(fakes, without);
    QPointer<ZEMScene> b = openScene(fakes, with);
    QVERIFY(a && b);
    QVERIFY(!a->Timer1()->isActive());
    QVERIFY(b->Timer1()->isActive());
    // Seconds change on the second: the next tick is due just after the next second boundary.
    QCOMPARE(b->Timer1()->period(), CaptionPeriod::Second);
    const QDateTime next = b->Timer1()->nextTick();
    const qint64 untilNext = QDateTime::currentDateTimeUtc().msecsTo(next);
    // At most a full second lies ahead, with 10 ms to spare. The lower bound allows for a tick
    // that fell due between reading it and reading the clock.
    QVERIFY2(untilNext >= -100 && untilNext <= 1010, qPrintable(QString::number(untilNext)));
    // The remainder is the distance past the full second. A tick at 20 ms past gives 20 and
    // passes; one started at a random moment and repeated each second would mostly fail.
    QVERIFY2(next.toMSecsSinceEpoch() % 1000 < 100, qPrintable(next.toString(Qt::ISODateWithMs)));
    // A changed due time shows that the timer has fired and set itself anew.
    QVERIFY(QTest::qWaitFor([&] { return b->Timer1()->nextTick() != next; }, 3000));
}

// Each row names a kind of damage, which the test turns into a scene, and the log lines it must
// leave. The marks in angle brackets stand for paths that are known only once the test has its
// folder.
void tst_Items::failedStepsLogTheRememberedPath_data()
{
    // Rows are built in order, so a path remembered by an earlier row is the one a later failure names.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("log");
    // The message is "Picture ", the remembered path and "not found...", with no space between the
    // last two. If no path was remembered the two parts meet, which gives the "Picture not
    // found..." of the rows below.
    QTest::newRow("missing picture file") << u"missing-picture"_s << QStringList{u"Picture <gone1>not found..."_s};
    QTest::newRow("animation with missing mouse-over picture")
        << u"missing-over"_s << QStringList{u"Picture <gone2>not found..."_s};
    // An empty embedded picture is not an error. Bytes that cannot be decoded are, as the next row
    // shows.
    QTest::newRow("embedded flag without picture") << u"embedded-empty"_s << QStringList();
    QTest::newRow("embedded bytes that are no picture") << u"embedded-junk"_s << QStringList{u"Picture not found..."_s};
    // Two scene rows, two lines. The first is the missing file itself; the second comes from the
    // Null path, which leaves the remembered one in place.
    QTest::newRow("Null path names the path remembered before")
        << u"null-path"_s << QStringList{u"Picture <gone1>not found..."_s, u"Picture <gone1>not found..."_s};
    // The wording is the same for any failed step, so a message about a picture need not mean that
    // a picture was at fault.
    QTest::newRow("Null geometry") << u"null-geometry"_s << QStringList{u"Picture not found..."_s};
    // The tooltip is read twice, once for the element and once for the table entry, and each
    // reading fails and logs by itself.
    QTest::newRow("Null tooltip fails the element and the entry")
        << u"null-tooltip"_s << QStringList{u"Picture not found..."_s, u"Picture not found..."_s};
    QTest::newRow("colour that is no number") << u"bad-colour"_s << QStringList{u"Picture not found..."_s};
    QTest::newRow("font that does not parse") << u"bad-font"_s << QStringList{u"Picture not found..."_s};
    QTest::newRow("Null label text") << u"null-text"_s << QStringList{u"Picture not found..."_s};
    QTest::newRow("Null launch fields are no failure") << u"null-launch"_s << QStringList();
}

void tst_Items::failedStepsLogTheRememberedPath()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, log);
    Fakes fakes;
    const QString pic = writePicture(fakes.file(u"p.png"_s), QSize(10, 10), Qt::red);
    const QString gone1 = fakes.file(u"gone1.png"_s);
    const QString gone2 = fakes.file(u"gone2.gif"_s);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    GlobalRecord g;
    g.bgPath = QString();
    // The background path is written and not left Null, so the background adds no line and the log
    // holds only what the items cause.
    scene.global(g, {GlobalField::BGPath});

    const QRect rect(150, 150, 600, 600);
    Row r;
    if (kind == u"missing-picture") {
        r = pictureRow(rect, gone1);
    } else if (kind == u"missing-over") {
        r = animationRow(rect, pic, gone2, pic);
    } else if (kind == u"embedded-empty") {
        r = embeddedPictureRow(rect, QByteArray());
    } else if (kind == u"embedded-junk") {
        // The bytes start like a GIF, so the failure comes from the missing rest and not from an
        // unknown beginning.
        r = embeddedPictureRow(rect, QByteArray("GIF89a but no more"));
    } else if (kind == u"null-path") {
        Row before = pictureRow(rect, gone1);
        // This row must go into the scene first, because it leaves behind the path that the next
        // failure reports.
        scene.item(before.record, before.fields);
        r = pictureRow(rect, QString());
        // Taking a field out of the set makes it Null in the file, whatever the record holds. The
        // other Null cases work the same way.
        r.fields.remove(ItemField::ItmPath);
    } else if (kind == u"null-geometry") {
        r = hotspotRow(rect);
        r.fields.remove(ItemField::ItmWidth);
    } else if (kind == u"null-tooltip") {
        r = hotspotRow(rect);
        r.fields.remove(ItemField::ItmTooltip);
    } else if (kind == u"bad-colour") {
        r = textRow(rect, u"t"_s, u"red"_s, blue);
    } else if (kind == u"bad-font") {
        // Three parts where a full font text has six.
        r = textRow(rect, u"t"_s, red, blue, u"Arial|True|12"_s);
    } else if (kind == u"null-text") {
        r = textRow(rect, u"t"_s, red, blue);
        r.fields.remove(ItemField::ItmString);
    } else if (kind == u"null-launch") {
        // Only the action, 2, is given. The other launch fields are left out and so read as Null.
        r = hotspotRow(rect, {}, 2);
    }
    scene.item(r.record, r.fields);

    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    // The paths are put in here, as the data function could not know them.
    for (QString& line : log)
        line.replace(u"<gone1>"_s, gone1).replace(u"<gone2>"_s, gone2);
    QCOMPARE(fakes.errlogEntries(), log);
    if (!log.isEmpty())
        QVERIFY(fakes.errlogWellFormed());

    // The failed step is skipped; the rest of the item is built.
    const ItemEntry& entry = window->itemTable().back();
    if (kind == u"missing-over") {
        // A failed picture does not stop the two others from loading.
        QVERIFY(!window->anictrl()[1]->picture().isNull());
        QVERIFY(window->anictrl2()[1]->picture().isNull());
        QVERIFY(!window->anictrl3()[1]->picture().isNull());
        // Hovering then shows nothing at all.
        window->HoverItem(0);
        QVERIFY(!window->anictrl()[1]->isVisible());
        // The swap is made although there is no picture: the element counts as visible and draws
        // nothing.
        QVERIFY(window->anictrl2()[1]->isVisible());
    } else if (kind == u"missing-picture" || kind == u"embedded-empty") {
        const CanvasElement* e = window->picctrl()[1];
        QVERIFY(e->isVisible());
        // No picture has given the element a size, so the stored one stays: 600 / 15 = 40.
        QCOMPARE(e->size(), QSize(40, 40)); // an invisible clickable rectangle of the stored size
        QCOMPARE(window->canvas()->elementAt(e->geometry().bottomRight()), e);
    } else if (kind == u"bad-colour" || kind == u"bad-font" || kind == u"null-text") {
        QVERIFY(window->labelctrl()[1]->isVisible());
        // The tag is set even though the colour, font or text failed, so the label still leads to
        // its entry and can be clicked.
        QCOMPARE(window->labelctrl()[1]->tag(), u"0"_s);
    } else if (kind == u"null-launch") {
        QCOMPARE(entry.action, qint16(2));
        // A Null number is taken as 0 and a Null text as an empty one, while the action beside
        // them keeps its value.
        QCOMPARE(entry.launchStyle, qint16(0));
        QCOMPARE(entry.launchPath, QString());
    }
}

// Walks the mouse-over state across all three kinds of item. Each step checks both the item
// entered and the one left, since HoverItem must restore the old one itself.
void tst_Items::hoverSwapsAndRestores()
{
    Fakes fakes;
    const QString a = writePicture(fakes.file(u"a.png"_s), QSize(10, 10), Qt::red);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = animationRow(QRect(0, 0, 300, 300), a, a, a);
    scene.item(r.record, r.fields);
    r = textRow(QRect(0, 600, 1500, 300), u"t"_s, red, blue);
    scene.item(r.record, r.fields);
    r = timeDateRow(QRect(0, 1200, 1500, 300), u"yyyy"_s, red);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    QCOMPARE(window->hoveredIndex(), -1);

    window->HoverItem(0);
    QCOMPARE(window->hoveredIndex(), 0);
    QVERIFY(!window->anictrl()[1]->isVisible());
    QVERIFY(window->anictrl2()[1]->isVisible());
    // The third picture is not used for hovering.
    QVERIFY(!window->anictrl3()[1]->isVisible());

    // Goes straight from one item to the next, without a -1 between them.
    window->HoverItem(1);
    QVERIFY(window->anictrl()[1]->isVisible());
    QVERIFY(!window->anictrl2()[1]->isVisible());
    // The second colour of the row is the one under the mouse; the first comes back when it
    // leaves.
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::blue));

    // A time/date label keeps its colour under the mouse.
    window->HoverItem(2);
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::red));
    QCOMPARE(window->tdctrl()[1]->textColour(), QColor(Qt::red));

    window->HoverItem(-1);
    QCOMPARE(window->hoveredIndex(), -1);
}

// Checks the order inside a single HoverItem call, which the state afterwards cannot show. The
// canvas reports each changed element as it happens, and the test looks at the other item in that
// moment.
void tst_Items::hoverHighlightsNewBeforeRestoringOld()
{
    Fakes fakes;
    const QString a = writePicture(fakes.file(u"a.png"_s), QSize(10, 10), Qt::red);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = textRow(QRect(0, 600, 1500, 300), u"t"_s, red, blue);
    scene.item(r.record, r.fields);
    r = animationRow(QRect(0, 0, 300, 300), a, a, a);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    window->HoverItem(0);

    // When the text gets its normal colour back, the animation already shows its mouse-over picture.
    QList<bool> overShownAtRestore;
    const int labelId = window->labelctrl()[1]->id();
    // Connected after the first hover, so the text turning blue is not recorded. Sender and
    // receiver share a thread, so the lambda runs in the middle of the call and sees the state
    // between the two steps.
    const QMetaObject::Connection watch = connect(window->canvas(), &SceneCanvas::elementChanged, this, [&](int id) {
        if (id == labelId)
            overShownAtRestore.append(window->anictrl2()[1]->isVisible());
    });
    window->HoverItem(1);
    // The lambda refers to local variables and must not outlive them.
    disconnect(watch);
    // A list of exactly one true also proves that the text changed only once.
    QCOMPARE(overShownAtRestore, QList<bool>{true});
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::red));
}

// The colour for the mouse-over state is text without a number. The item still becomes the hovered
// one, and only the change of colour is left out.
void tst_Items::hoverIgnoresUnusableColour()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = textRow(QRect(0, 0, 1500, 300), u"t"_s, red, u""_s);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    window->HoverItem(0);
    QCOMPARE(window->hoveredIndex(), 0);
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::red));
}

// Drives hovering with real mouse events. The animation covers 20 to 59 both ways; the label
// covers 100 to 199 across and 20 to 59 down.
void tst_Items::mouseMovesDriveHoverWithoutRepaintInsideAnItem()
{
    Fakes fakes;
    const QString a = writePicture(fakes.file(u"a.png"_s), QSize(40, 40), Qt::red);
    const QString b = writePicture(fakes.file(u"b.png"_s), QSize(40, 40), Qt::green);
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    scene.window(QRect(0, 0, 4500, 4500));
    Row r = animationRow(QRect(300, 300, 600, 600), a, b, a);
    scene.item(r.record, r.fields);
    r = textRow(QRect(1500, 300, 1500, 600), u"label"_s, red, blue);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);

    // Starts outside both items, so that the first move onto one is a real change.
    QTest::mouseMove(window, QPoint(200, 200));
    QTRY_COMPARE(window->hoveredIndex(), -1);
    QTest::mouseMove(window, QPoint(30, 30));
    QTRY_COMPARE(window->hoveredIndex(), 0);
    QVERIFY(window->anictrl2()[1]->isVisible());
    QTest::mouseMove(window, QPoint(110, 30));
    QTRY_COMPARE(window->hoveredIndex(), 1);
    QVERIFY(window->anictrl()[1]->isVisible());
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::blue));

    // Lets the repaint of the highlight finish, or the counter would count it as one of its own.
    QTest::qWait(50);
    PaintCounter paints(window);
    // All seven points, x from 105 to 135 at y = 35, stay inside the label, so nothing that is
    // shown may change.
    for (int x = 105; x < 140; x += 5)
        QTest::mouseMove(window, QPoint(x, 35));
    QTest::qWait(50);
    QCOMPARE(window->hoveredIndex(), 1);
    QCOMPARE(paints.count, 0);
    // The row y = 200 lies below both items, so the label loses its highlight and must be painted
    // once more.
    for (int x = 200; x < 260; x += 10)
        QTest::mouseMove(window, QPoint(x, 200));
    QTRY_COMPARE(window->hoveredIndex(), -1);
    QCOMPARE(window->labelctrl()[1]->textColour(), QColor(Qt::red));
    // The counter does see the repaint of a real change.
    QTRY_VERIFY(paints.count > 0);
}

// Puts wrong text into the time/date captions and ticks by hand. The plain label between them must
// be left alone, and ticks that bring nothing new must not repaint.
void tst_Items::timerRefreshesEveryTimeDateCaption()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    Row r = timeDateRow(QRect(0, 0, 3000, 300), u"yyyy"_s);
    scene.item(r.record, r.fields);
    r = textRow(QRect(0, 600, 3000, 300), u"plain"_s, red, blue);
    scene.item(r.record, r.fields);
    r = timeDateRow(QRect(0, 1200, 3000, 300), u"hh:mm:ss"_s);
    scene.item(r.record, r.fields);
    QPointer<ZEMScene> window = openScene(fakes, scene);
    QVERIFY(window);
    // A tick of the timer's own could put the captions right before the test calls the handler.
    window->Timer1()->stop(); // ticks are driven by hand here

    SceneCanvas* canvas = window->canvas();
    // The canvas addresses an element by its array's id and its index. The clock is index 2
    // although it is the third row, because the text row belongs to another array.
    const int captions = window->tdctrl().id();
    canvas->setElementText(captions, 1, u"stale"_s);
    canvas->setElementText(captions, 2, u"stale"_s);
    // The time is taken before and after the tick, since the second may turn between them; the
    // caption has to match one of the two.
    const QTime before = QTime::currentTime();
    window->Timer1_Timer();
    const QTime after = QTime::currentTime();
    QCOMPARE(window->tdctrl()[1]->text(), QString::number(QDate::currentDate().year()));
    const QString clock = window->tdctrl()[2]->text();
    QVERIFY2(clock == before.toString(u"HH:mm:ss"_s) || clock == after.toString(u"HH:mm:ss"_s), qPrintable(clock));
    QCOMPARE(window->labelctrl()[1]->text(), u"plain"_s);

    // Ticks that change no caption repaint nothing.
    QTest::qWait(50);
    const QString shown = window->tdctrl()[1]->text();
    // Only the year's area is counted. The clock in the other caption may rightly change during
    // the wait and would spoil the count.
    PaintCounter paints(window, window->tdctrl()[1]->geometry());
    for (int i = 0; i < 5; ++i)
        window->Timer1_Timer();
    QTest::qWait(50);
    QCOMPARE(window->tdctrl()[1]->text(), shown);
    QCOMPARE(paints.count, 0);
    // Proves that the zero above means something: a caption that does change is seen by the same
    // counter.
    canvas->setElementText(captions, 1, u"stale"_s);
    window->Timer1_Timer();
    QTRY_VERIFY(paints.count > 0);
}

QTEST_MAIN(tst_Items)
#include "tst_items.moc"
