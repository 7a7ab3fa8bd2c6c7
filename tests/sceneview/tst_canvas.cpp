// The scene canvas: its element model, hit-testing, painting of what changed, mouse signals,
// tooltips and what assistive technology sees.
#include "sceneview/SceneCanvas.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

QImage solid(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Collects the regions the canvas paints.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }

private:
    QWidget* m_widget;
};

struct Canvas {
    SceneCanvas canvas;
    int pictures = 0;
    int texts = 0;

    Canvas()
    {
        canvas.resize(400, 300);
        pictures = canvas.addFamily(u"picctrl"_s, CanvasFamily::Kind::Picture, QCursor(Qt::PointingHandCursor));
        texts = canvas.addFamily(u"labelctrl"_s, CanvasFamily::Kind::Text);
        canvas.setBackground(Qt::white, QImage());
    }
    int picture(const QRect& rect, const QImage& image = {}, bool visible = true)
    {
        const int i = canvas.createElement(pictures);
        canvas.setElementGeometry(pictures, i, rect);
        if (!image.isNull())
            canvas.setElementPicture(pictures, i, CanvasPicture::decoded(image));
        canvas.setElementVisible(pictures, i, visible);
        return i;
    }
    int text(const QRect& rect, const QString& caption, const QColor& colour = Qt::black)
    {
        const int i = canvas.createElement(texts);
        canvas.setElementGeometry(texts, i, rect);
        canvas.setElementText(texts, i, caption);
        canvas.setElementTextColour(texts, i, colour);
        canvas.setElementVisible(texts, i, true);
        return i;
    }
    bool show()
    {
        canvas.show();
        return QTest::qWaitForWindowExposed(&canvas);
    }
};

} // namespace

class tst_Canvas : public QObject {
    Q_OBJECT
private slots:
    void familiesCountFromAHiddenTemplate();
    void clearedCanvasBuildsAnew();
    void familiesKeptInStepLeaveGaps();
    void topmostVisibleElementTakesThePointer();
    void hitTestingScalesToManyElements();
    void picturesKeepNaturalSizeAndHotspotsTheirBox();
    void textsWrapClipAndLeaveTheBackground();
    void captionsLookTheSameInsideABorder();
    void changesRepaintOnlyTheirRectangles();
    void mouseSignalsNameTheElementWithRelativePositions();
    void tooltipOfTheElementUnderThePointer();
    void pointerShapeFollowsTheElement();
    void borderAndDragOutlineAreDrawnOnTop();
    void overlayIsDrawnOnTopAndRepaintsOnlyItsPieces();
    void accessibleChildrenMirrorVisibleElements();
    void withoutItsColourTheBackgroundStaysClear();
    void opaqueRegionIsWhatIsDrawn();
};

void tst_Canvas::familiesCountFromAHiddenTemplate()
{
    Canvas c;
    const CanvasFamily& family = c.canvas.family(c.pictures);
    QCOMPARE(family.count(), 1);
    QVERIFY(family.templ());
    QVERIFY(!family.templ()->isVisible());
    QCOMPARE(c.picture(QRect(0, 0, 10, 10)), 1);
    QCOMPARE(c.picture(QRect(0, 0, 10, 10)), 2);
    QCOMPARE(c.text(QRect(0, 0, 10, 10), u"t"_s), 1);
    // Templates never show, even when asked to.
    c.canvas.setElementVisible(c.pictures, 0, true);
    QVERIFY(!family.templ()->isVisible());
    // A removed element keeps its index; the next one takes a new index.
    c.canvas.removeElement(c.pictures, 1);
    QVERIFY(family[1]->isRemoved());
    QVERIFY(!family[1]->isVisible());
    QCOMPARE(c.picture(QRect(0, 0, 10, 10)), 3);
    QCOMPARE(family.count(), 4);
    QCOMPARE(family[9], nullptr);
    QCOMPARE(family[-1], nullptr);
    // Elements stack in creation order across families.
    QVERIFY(family[3]->id() > c.canvas.family(c.texts)[1]->id());
}

void tst_Canvas::clearedCanvasBuildsAnew()
{
    Canvas c;
    QVERIFY(c.show());
    c.canvas.setElementFont(c.texts, 0, QFont(u"DejaVu Sans"_s, 15));
    c.picture(QRect(0, 0, 50, 50), solid(QSize(50, 50), Qt::red));
    c.text(QRect(100, 0, 100, 30), u"gone"_s);
    c.picture(QRect(0, 100, 50, 50));
    PaintWatch watch(&c.canvas);
    c.canvas.clearElements();
    QCOMPARE(c.canvas.family(c.pictures).count(), 1);
    QCOMPARE(c.canvas.family(c.texts).count(), 1);
    QCOMPARE(c.canvas.elementCount(), 2);
    QCOMPARE(c.canvas.elementAt(QPoint(10, 10)), nullptr);
    QVERIFY(c.canvas.visibleElements().empty());
    // Templates keep what they were given; new elements count from 1 and copy them.
    QCOMPARE(c.text(QRect(0, 0, 100, 30), u"new"_s), 1);
    QCOMPARE(c.canvas.element(c.texts, 1)->font().pointSize(), 15);
    QCOMPARE(c.picture(QRect(0, 0, 50, 50)), 1);
    QCOMPARE(c.canvas.elementAt(QPoint(10, 10)), c.canvas.element(c.pictures, 1));
    QTRY_VERIFY(watch.paints > 0);
    QCOMPARE(watch.painted, QRegion(c.canvas.rect()));
    QCOMPARE(c.canvas.grab().toImage().pixelColor(25, 125), QColor(Qt::white));
}

void tst_Canvas::familiesKeptInStepLeaveGaps()
{
    // An element made at an index further on: the indices skipped name nothing.
    Canvas c;
    QCOMPARE(c.canvas.createElement(c.pictures, 3), 3);
    const CanvasFamily& family = c.canvas.family(c.pictures);
    QCOMPARE(family.count(), 4);
    QCOMPARE(family[1], nullptr);
    QCOMPARE(family[2], nullptr);
    QVERIFY(family[3]);
    QCOMPARE(family[3]->index(), 3);
    QCOMPARE(family.elementId(2), -1);
    // Indices are never given twice, nor below the highest.
    QCOMPARE(c.canvas.createElement(c.pictures, 3), -1);
    QCOMPARE(c.canvas.createElement(c.pictures, 2), -1);
    QCOMPARE(c.canvas.createElement(c.pictures), 4);
    c.canvas.setElementGeometry(c.pictures, 3, QRect(0, 0, 10, 10));
    c.canvas.setElementVisible(c.pictures, 3, true);
    QCOMPARE(c.canvas.elementAt(QPoint(5, 5)), family[3]);
    QCOMPARE(c.canvas.visibleElements().size(), size_t(1));
}

void tst_Canvas::topmostVisibleElementTakesThePointer()
{
    Canvas c;
    const int under = c.picture(QRect(0, 0, 100, 100));
    const int over = c.text(QRect(50, 50, 100, 100), u"over"_s);
    const int hidden = c.picture(QRect(0, 0, 200, 200), {}, false);
    QCOMPARE(c.canvas.elementAt(QPoint(75, 75)), c.canvas.element(c.texts, over));
    QCOMPARE(c.canvas.elementAt(QPoint(25, 25)), c.canvas.element(c.pictures, under));
    QCOMPARE(c.canvas.elementAt(QPoint(180, 180)), nullptr);
    c.canvas.setElementVisible(c.pictures, hidden, true);
    QCOMPARE(c.canvas.elementAt(QPoint(75, 75)), c.canvas.element(c.pictures, hidden));
    c.canvas.removeElement(c.pictures, hidden);
    QCOMPARE(c.canvas.elementAt(QPoint(75, 75)), c.canvas.element(c.texts, over));
    // Moving an element moves where it takes the pointer.
    c.canvas.setElementGeometry(c.texts, over, QRect(300, 200, 20, 20));
    QCOMPARE(c.canvas.elementAt(QPoint(75, 75)), c.canvas.element(c.pictures, under));
    QCOMPARE(c.canvas.elementAt(QPoint(310, 210)), c.canvas.element(c.texts, over));
}

void tst_Canvas::hitTestingScalesToManyElements()
{
    // 100,000 small elements in layers, and a few larger than many grid cells.
    Canvas c;
    c.canvas.resize(1200, 800);
    for (int i = 0; i < 100000; ++i)
        c.picture(QRect((i * 40) % 1200, ((i / 30) * 40) % 800, 32, 32));
    const int large = c.picture(QRect(600, 0, 600, 800));
    QCOMPARE(c.canvas.elementAt(QPoint(10, 10))->index(), 99601); // the last of the layer on that cell
    QCOMPARE(c.canvas.elementAt(QPoint(700, 10))->index(), large);
    QCOMPARE(c.canvas.elementAt(QPoint(35, 35)), nullptr); // between cells
    c.canvas.setElementVisible(c.pictures, large, false);
    QCOMPARE(c.canvas.elementAt(QPoint(610, 10))->index(), 99616);
}

void tst_Canvas::picturesKeepNaturalSizeAndHotspotsTheirBox()
{
    Canvas c;
    const int pic = c.picture(QRect(10, 10, 200, 200), solid(QSize(32, 16), Qt::red));
    const int hot = c.picture(QRect(100, 100, 40, 40));
    QVERIFY(c.show());
    QCOMPARE(c.canvas.element(c.pictures, pic)->geometry(), QRect(10, 10, 32, 16));
    QCOMPARE(c.canvas.element(c.pictures, hot)->geometry(), QRect(100, 100, 40, 40));
    const QImage shot = c.canvas.grab().toImage();
    QCOMPARE(shot.pixelColor(10, 10), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(41, 25), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(42, 25), QColor(Qt::white));
    // A hotspot draws nothing and still takes the pointer.
    QCOMPARE(shot.pixelColor(120, 120), QColor(Qt::white));
    QCOMPARE(c.canvas.elementAt(QPoint(120, 120)), c.canvas.element(c.pictures, hot));
    // A null picture keeps the size and draws nothing.
    c.canvas.setElementPicture(c.pictures, pic, CanvasPicture());
    QCOMPARE(c.canvas.element(c.pictures, pic)->geometry(), QRect(10, 10, 32, 16));
    QCOMPARE(c.canvas.grab().toImage().pixelColor(10, 10), QColor(Qt::white));
}

void tst_Canvas::textsWrapClipAndLeaveTheBackground()
{
    Canvas c;
    c.canvas.setBackground(Qt::white, solid(QSize(400, 300), Qt::yellow));
    // Rich text stays text; words wrap within the width; the box clips the rest.
    c.text(QRect(10, 10, 60, 40), u"<b>wide</b> words wrap at breaks and the rest is clipped away"_s, Qt::blue);
    QVERIFY(c.show());
    const QImage shot = c.canvas.grab().toImage();
    const auto inkIn = [&shot](const QRect& area) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += shot.pixelColor(x, y) != QColor(Qt::yellow) ? 1 : 0;
        return ink;
    };
    const int lineHeight = QFontMetrics(c.canvas.font()).lineSpacing();
    QVERIFY(inkIn(QRect(10, 10, 60, lineHeight)) > 0);
    QVERIFY2(inkIn(QRect(10, 10 + lineHeight, 60, lineHeight)) > 0, "a second line"); // wrapped
    QCOMPARE(inkIn(QRect(10, 50, 200, 60)), 0);                                       // clipped below
    QCOMPARE(inkIn(QRect(70, 10, 100, 40)), 0);                                       // and on the right
    // Left-aligned at the top, on a transparent background: the background picture shows around it.
    QCOMPARE(shot.pixelColor(69, 49), QColor(Qt::yellow));
    QVERIFY(inkIn(QRect(10, 10, 8, lineHeight)) > 0);
}

void tst_Canvas::captionsLookTheSameInsideABorder()
{
    // The same captions on a canvas at its window's corner and on one four pixels inside it (the
    // editor's, within its sizing border): the same pixels, underline and strike-out included.
    QImage shots[2];
    for (const int inset : {0, 4}) {
        QWidget window;
        window.resize(220 + 2 * inset, 90 + 2 * inset);
        auto* canvas = new SceneCanvas(&window);
        canvas->setGeometry(inset, inset, 220, 90);
        const int texts = canvas->addFamily(u"labelctrl"_s, CanvasFamily::Kind::Text);
        canvas->setBackground(Qt::black, QImage());
        const auto caption = [&](const QRect& rect, const QString& text, bool underline, bool strikeOut) {
            const int i = canvas->createElement(texts);
            QFont font(u"DejaVu Serif"_s);
            font.setPointSize(11);
            font.setItalic(true);
            font.setUnderline(underline);
            font.setStrikeOut(strikeOut);
            canvas->setElementGeometry(texts, i, rect);
            canvas->setElementFont(texts, i, font);
            canvas->setElementText(texts, i, text);
            canvas->setElementTextColour(texts, i, Qt::yellow);
            canvas->setElementVisible(texts, i, true);
        };
        caption(QRect(0, 0, 180, 20), u"Underlined: more text than its one line holds"_s, true, false);
        caption(QRect(0, 30, 200, 40), u"Struck out, and wrapping onto a second line"_s, false, true);
        caption(QRect(0, 70, 200, 20), u"Plain"_s, false, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        shots[inset ? 1 : 0] = window.grab().toImage().copy(QRect(inset, inset, 220, 90));
    }
    QCOMPARE(shots[1], shots[0]);
    // The underline runs on under the trailing space of the first line, as at the corner.
    int underline = 0;
    for (int x = 0; x < 220; ++x)
        underline = qMax(underline, shots[0].pixelColor(x, 15) == QColor(Qt::yellow) ? x : 0);
    QVERIFY(underline > 150);
}

void tst_Canvas::changesRepaintOnlyTheirRectangles()
{
    Canvas c;
    const int a = c.text(QRect(10, 10, 100, 20), u"a"_s);
    c.text(QRect(10, 100, 100, 20), u"b"_s);
    const int pic = c.picture(QRect(200, 10, 30, 30), solid(QSize(30, 30), Qt::red));
    const int over = c.picture(QRect(200, 10, 30, 30), solid(QSize(40, 40), Qt::green), false);
    QVERIFY(c.show());
    QTest::qWait(50);
    PaintWatch watch(&c.canvas);

    // A colour change repaints the caption's box only; a caption change only where its old and new
    // text are, within the box.
    const QRect box(10, 10, 100, 20);
    c.canvas.setElementTextColour(c.texts, a, Qt::red);
    QTRY_VERIFY(watch.paints > 0);
    QCOMPARE(watch.painted, QRegion(box));
    watch.painted = QRegion();
    c.canvas.setElementText(c.texts, a, u"a much longer"_s);
    QTRY_VERIFY(!watch.painted.isEmpty());
    QVERIFY(QRegion(box).contains(watch.painted.boundingRect()));
    const int longWidth = QFontMetrics(c.canvas.font()).horizontalAdvance(u"a much longer"_s);
    QVERIFY(watch.painted.contains(QRect(10, 12, longWidth, 1)));
    watch.painted = QRegion();
    c.canvas.setElementText(c.texts, a, u"changed"_s);
    QTRY_VERIFY(!watch.painted.isEmpty());
    QVERIFY(watch.painted.contains(QRect(10, 12, longWidth, 1))); // the old text is wiped
    // Many changes at once, as while building, repaint the canvas once.
    watch.painted = QRegion();
    watch.paints = 0;
    for (int i = 0; i < 100; ++i)
        c.text(QRect(i * 3, 200, 2, 2), u"x"_s);
    QTRY_VERIFY(watch.paints > 0);
    QTest::qWait(20);
    QCOMPARE(watch.paints, 1);
    // An unchanged caption repaints nothing.
    watch.painted = QRegion();
    watch.paints = 0;
    c.canvas.setElementText(c.texts, a, u"changed"_s);
    QTest::qWait(50);
    QCOMPARE(watch.paints, 0);
    // Swapping two pictures repaints the two of them.
    c.canvas.setElementVisible(c.pictures, pic, false);
    c.canvas.setElementVisible(c.pictures, over, true);
    QTRY_VERIFY(!watch.painted.isEmpty());
    QCOMPARE(watch.painted, QRegion(200, 10, 30, 30) + QRegion(200, 10, 40, 40));
    QCOMPARE(c.canvas.grab().toImage().pixelColor(235, 45), QColor(Qt::green));
}

void tst_Canvas::mouseSignalsNameTheElementWithRelativePositions()
{
    Canvas c;
    const int e = c.picture(QRect(50, 50, 40, 40));
    QVERIFY(c.show());
    QSignalSpy pressed(&c.canvas, &SceneCanvas::mousePressed);
    QSignalSpy moved(&c.canvas, &SceneCanvas::mouseMoved);
    QSignalSpy released(&c.canvas, &SceneCanvas::mouseReleased);
    QSignalSpy doubled(&c.canvas, &SceneCanvas::mouseDoubleClicked);

    QTest::mouseMove(&c.canvas, QPoint(200, 200));
    QTest::mouseMove(&c.canvas, QPoint(55, 60));
    QTRY_VERIFY(!moved.isEmpty());
    auto last = moved.last().at(0).value<CanvasMouse>();
    QCOMPARE(last.family, c.pictures);
    QCOMPARE(last.index, e);
    QCOMPARE(last.position, QPointF(5, 10));

    // A press grabs: moves and the release go to the pressed element even off it.
    QTest::mousePress(&c.canvas, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(pressed.last().at(0).value<CanvasMouse>().index, e);
    QMouseEvent drag(QEvent::MouseMove, QPointF(150, 150), c.canvas.mapToGlobal(QPointF(150, 150)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&c.canvas, &drag);
    last = moved.last().at(0).value<CanvasMouse>();
    QCOMPARE(last.index, e);
    QCOMPARE(last.position, QPointF(100, 100));
    QTest::mouseRelease(&c.canvas, Qt::LeftButton, {}, QPoint(150, 150));
    QCOMPARE(released.last().at(0).value<CanvasMouse>().index, e);

    // On the background, the position is the canvas's.
    QTest::mouseClick(&c.canvas, Qt::RightButton, {}, QPoint(300, 30));
    const CanvasMouse background = released.last().at(0).value<CanvasMouse>();
    QVERIFY(background.onBackground());
    QCOMPARE(background.button, Qt::RightButton);
    QCOMPARE(background.position, QPointF(300, 30));

    QTest::mouseDClick(&c.canvas, Qt::LeftButton, {}, QPoint(70, 70));
    QCOMPARE(doubled.size(), 1);
    QCOMPARE(doubled.last().at(0).value<CanvasMouse>().index, e);
}

void tst_Canvas::tooltipOfTheElementUnderThePointer()
{
    Canvas c;
    const int tipped = c.picture(QRect(10, 10, 40, 40));
    c.canvas.setElementToolTip(c.pictures, tipped, u"hello"_s);
    c.picture(QRect(100, 10, 40, 40)); // no tooltip
    QVERIFY(c.show());
    QHelpEvent on(QEvent::ToolTip, QPoint(20, 20), c.canvas.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&c.canvas, &on);
    QTRY_COMPARE(QToolTip::text(), u"hello"_s);
    QHelpEvent off(QEvent::ToolTip, QPoint(120, 20), c.canvas.mapToGlobal(QPoint(120, 20)));
    QApplication::sendEvent(&c.canvas, &off);
    QTRY_VERIFY(!QToolTip::isVisible());
}

void tst_Canvas::pointerShapeFollowsTheElement()
{
    Canvas c;
    c.picture(QRect(10, 10, 40, 40));
    QVERIFY(c.show());
    QTest::mouseMove(&c.canvas, QPoint(200, 200));
    QTest::mouseMove(&c.canvas, QPoint(20, 20));
    QTRY_COMPARE(c.canvas.cursor().shape(), Qt::PointingHandCursor);
    c.canvas.setBusy(true);
    QCOMPARE(c.canvas.cursor().shape(), Qt::WaitCursor);
    c.canvas.setBusy(false);
    QCOMPARE(c.canvas.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&c.canvas, QPoint(200, 200));
    QTRY_COMPARE(c.canvas.cursor().shape(), Qt::ArrowCursor);
}

void tst_Canvas::borderAndDragOutlineAreDrawnOnTop()
{
    Canvas c;
    const int bordered = c.picture(QRect(10, 10, 40, 40));
    c.canvas.setElementBorder(c.pictures, bordered, true);
    c.picture(QRect(100, 100, 60, 60), solid(QSize(60, 60), Qt::green));
    QVERIFY(c.show());
    c.canvas.setDragOutline(QRect(110, 110, 30, 30));
    const QImage shot = c.canvas.grab().toImage();
    QVERIFY(shot.pixelColor(10, 30) != QColor(Qt::white));  // the border's left edge
    QCOMPARE(shot.pixelColor(30, 30), QColor(Qt::white));   // nothing inside it
    QCOMPARE(shot.pixelColor(111, 125), QColor(Qt::black)); // the outline's inner line, over the picture
    QCOMPARE(shot.pixelColor(125, 125), QColor(Qt::green));
    c.canvas.setDragOutline(std::nullopt);
    QCOMPARE(c.canvas.grab().toImage().pixelColor(110, 110), QColor(Qt::green));
    // A box made smaller than its picture cuts the picture at the box, unscaled.
    const int cut = c.picture(QRect(200, 10, 10, 10), solid(QSize(30, 30), Qt::red));
    c.canvas.setElementGeometry(c.pictures, cut, QRect(200, 10, 10, 5));
    const QImage cutShot = c.canvas.grab().toImage();
    QCOMPARE(cutShot.pixelColor(209, 14), QColor(Qt::red));
    QCOMPARE(cutShot.pixelColor(210, 14), QColor(Qt::white));
    QCOMPARE(cutShot.pixelColor(205, 15), QColor(Qt::white));
}

void tst_Canvas::overlayIsDrawnOnTopAndRepaintsOnlyItsPieces()
{
    Canvas c;
    c.picture(QRect(100, 100, 60, 60), solid(QSize(60, 60), Qt::green));
    const int far = c.picture(QRect(300, 200, 20, 20), solid(QSize(20, 20), Qt::red));
    QVERIFY(c.show());
    QTest::qWait(50);
    PaintWatch watch(&c.canvas);

    // A frame around the picture with its handles just outside, and a vertical and a horizontal guide.
    CanvasOverlay overlay;
    overlay.frames << QRect(100, 100, 60, 60);
    overlay.guides << QLineF(50, 0, 50, 299) << QLineF(0, 250, 399, 250);
    c.canvas.setOverlay(overlay);
    QTRY_VERIFY(watch.paints > 0);
    QVERIFY(!watch.painted.contains(QPoint(130, 130))); // inside the frame
    QVERIFY(!watch.painted.contains(QPoint(200, 150))); // between the pieces
    const QImage shot = c.canvas.grab().toImage();
    QCOMPARE(shot.pixelColor(163, 163), QColor(Qt::white)); // the bottom-right handle
    QCOMPARE(shot.pixelColor(130, 130), QColor(Qt::green));
    QCOMPARE(shot.pixelColor(50, 10), QColor(Qt::magenta));
    QCOMPARE(overlay.handleAt(QPoint(163, 163)),
             (std::optional<QPair<int, Qt::Edges>>({0, Qt::RightEdge | Qt::BottomEdge})));
    QCOMPARE(overlay.handleAt(QPoint(130, 96)), (std::optional<QPair<int, Qt::Edges>>({0, Qt::TopEdge})));
    QVERIFY(!overlay.handleAt(QPoint(130, 130)));

    // Scattered rectangles are painted each on its own, and right: what lies under each, nothing else.
    QImage partial(c.canvas.size(), QImage::Format_ARGB32_Premultiplied);
    partial.fill(Qt::yellow);
    const QRegion apart = QRegion(QRect(305, 205, 4, 4)) + QRegion(QRect(120, 120, 4, 4));
    // Rendered at the region's own place in the image.
    c.canvas.render(&partial, apart.boundingRect().topLeft(), apart);
    QCOMPARE(partial.pixelColor(306, 206), QColor(Qt::red));
    QCOMPARE(partial.pixelColor(121, 121), QColor(Qt::green));
    QCOMPARE(partial.pixelColor(200, 150), QColor(Qt::yellow));
    c.canvas.setElementVisible(c.pictures, far, false);
    partial.fill(Qt::yellow);
    c.canvas.render(&partial, apart.boundingRect().topLeft(), apart);
    QCOMPARE(partial.pixelColor(306, 206), QColor(Qt::white));

    c.canvas.setOverlay({});
    QCOMPARE(c.canvas.grab().toImage().pixelColor(50, 10), QColor(Qt::white));
}

void tst_Canvas::accessibleChildrenMirrorVisibleElements()
{
    Canvas c;
    const int pic = c.picture(QRect(10, 10, 40, 40));
    c.canvas.setElementToolTip(c.pictures, pic, u"Mail"_s);
    c.canvas.setElementRole(c.pictures, pic, QAccessible::Button);
    const int label = c.text(QRect(100, 10, 80, 20), u"Clock caption"_s);
    c.picture(QRect(200, 10, 40, 40), {}, false); // hidden: not a child
    QVERIFY(c.show());
    QSignalSpy doubled(&c.canvas, &SceneCanvas::mouseDoubleClicked);

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&c.canvas);
    QVERIFY(iface);
    QCOMPARE(iface->childCount(), 2);
    QAccessibleInterface* button = iface->child(0);
    QVERIFY(button && button->isValid());
    QCOMPARE(button->text(QAccessible::Name), u"Mail"_s);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->rect(), QRect(c.canvas.mapToGlobal(QPoint(10, 10)), QSize(40, 40)));
    QCOMPARE(button->parent(), iface);
    QCOMPARE(iface->indexOfChild(button), 0);
    QAccessibleInterface* text = iface->child(1);
    QCOMPARE(text->role(), QAccessible::StaticText);
    QCOMPARE(text->text(QAccessible::Name), u"Clock caption"_s); // a caption without tooltip reads as itself
    // Without tooltip and text, an element reads by the name it was given.
    const int named = c.picture(QRect(300, 10, 40, 40));
    c.canvas.setElementName(c.pictures, named, u"Picture (Key 7)"_s);
    QCOMPARE(iface->child(2)->text(QAccessible::Name), u"Picture (Key 7)"_s);
    c.canvas.setElementText(c.texts, label, QString());
    c.canvas.setElementName(c.texts, label, u"Text (Key 8)"_s);
    QCOMPARE(text->text(QAccessible::Name), u"Text (Key 8)"_s);
    c.canvas.setElementText(c.texts, label, u"Clock caption"_s);
    c.canvas.removeElement(c.pictures, named);
    QCOMPARE(iface->childAt(c.canvas.mapToGlobal(QPoint(120, 15)).x(), c.canvas.mapToGlobal(QPoint(120, 15)).y()),
             text);

    // Double-click is the default action.
    QAccessibleActionInterface* action = button->actionInterface();
    QVERIFY(action);
    QCOMPARE(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    action->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(doubled.size(), 1);
    const CanvasMouse activated = doubled.last().at(0).value<CanvasMouse>();
    QCOMPARE(activated.family, c.pictures);
    QCOMPARE(activated.index, pic);
    QCOMPARE(activated.button, Qt::LeftButton);

    // Hiding an element takes it out of the children.
    c.canvas.setElementVisible(c.pictures, pic, false);
    QCOMPARE(iface->childCount(), 1);
    QCOMPARE(iface->child(0), text);
    c.canvas.removeElement(c.texts, label);
    QCOMPARE(iface->childCount(), 0);
    QVERIFY(!text->isValid());
}

// Paints the canvas into a transparent image, as a translucent window's backing store would be.
QImage paintedClear(SceneCanvas& canvas)
{
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    canvas.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void tst_Canvas::withoutItsColourTheBackgroundStaysClear()
{
    Canvas c;
    QImage half(QSize(100, 100), QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    QPainter(&half).fillRect(0, 0, 50, 100, Qt::green);
    c.canvas.setBackground(Qt::red, half);
    c.picture(QRect(200, 50, 20, 20), solid(QSize(20, 20), QColor(0, 0, 255, 128)));
    QVERIFY(c.show());
    QSignalSpy changed(&c.canvas, &SceneCanvas::areaChanged);
    c.canvas.setBackgroundColourShown(false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toRect(), c.canvas.rect());
    QVERIFY(!c.canvas.backgroundColourShown());

    // Only the background picture's and the elements' own pixels are drawn, with their alpha.
    const QImage image = paintedClear(c.canvas);
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::green));
    QCOMPARE(image.pixelColor(75, 10).alpha(), 0);
    QCOMPARE(image.pixelColor(300, 200).alpha(), 0);
    QCOMPARE(image.pixelColor(210, 60).alpha(), 128);

    // The editor's way, with its colour, is untouched.
    c.canvas.setBackgroundColourShown(true);
    const QImage opaque = paintedClear(c.canvas);
    QCOMPARE(opaque.pixelColor(75, 10), QColor(Qt::red));
    QCOMPARE(opaque.pixelColor(300, 200), QColor(Qt::red));
}

// Regions made of rows and of blocks compare equal by what they cover.
bool sameArea(const QRegion& a, const QRegion& b)
{
    if ((a ^ b).isEmpty())
        return true;
    qWarning() << "regions differ:" << a << b;
    return false;
}

void tst_Canvas::opaqueRegionIsWhatIsDrawn()
{
    Canvas c;
    c.canvas.setBackground(Qt::red, QImage());
    QCOMPARE(c.canvas.opaqueRegion(), QRegion());

    // A ring: the picture's clear middle is not opaque, its faint edge (alpha 1) is.
    QImage ring(QSize(30, 30), QImage::Format_ARGB32_Premultiplied);
    ring.fill(QColor(0, 0, 0, 1));
    {
        QPainter p(&ring);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(10, 10, 10, 10, Qt::transparent);
    }
    c.picture(QRect(100, 100, 30, 30), ring);
    c.picture(QRect(300, 10, 40, 40), solid(QSize(40, 40), Qt::blue), false); // hidden
    const QRegion ringRegion = QRegion(100, 100, 30, 30) - QRegion(110, 110, 10, 10);
    QVERIFY(sameArea(c.canvas.opaqueRegion(), ringRegion));
    // Within an area only.
    QVERIFY(sameArea(c.canvas.opaqueRegion(QRect(0, 0, 115, 400)), ringRegion & QRegion(0, 0, 115, 400)));

    // A caption: where its glyphs are, inside its box; none where it has no text.
    const int caption = c.text(QRect(10, 200, 200, 40), u"Clock 12:00"_s);
    const QRegion text = c.canvas.opaqueRegion(QRect(10, 200, 200, 40));
    QVERIFY(!text.isEmpty());
    QVERIFY(QRegion(10, 200, 200, 40).contains(text.boundingRect()));
    QVERIFY(text.boundingRect().width() < 200);
    QVERIFY(!text.contains(QPoint(10, 200 + 39)));
    c.canvas.setElementText(c.texts, caption, QString());
    QVERIFY(sameArea(c.canvas.opaqueRegion(), ringRegion));

    // A background picture's opaque pixels count, at its natural size from the corner.
    c.canvas.setBackground(Qt::red, solid(QSize(50, 20), Qt::white));
    QVERIFY(sameArea(c.canvas.opaqueRegion(), ringRegion + QRegion(0, 0, 50, 20)));
}

QTEST_MAIN(tst_Canvas)
#include "tst_canvas.moc"
