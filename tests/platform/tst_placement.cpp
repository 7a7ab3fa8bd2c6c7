/*
 * Tests the conversion between twips and pixels, the fitting of rectangles onto screens, and the
 * placing of real windows. Conversion and fitting are plain calculations checked mainly from
 * tables. The window slots place frameless tool windows, show them, wait for the expose and
 * compare the geometry. What placeOnScreen was given must come back from rectangleToStore until
 * the window is moved, so those two are tested as a pair.
 */
#include "platform/graphics/Twips.h"
#include "platform/window/ScreenFit.h"
#include "platform/window/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Moves the window to (0,0) when its first expose arrives, before the placement sees that expose
// (an event filter installed later runs earlier).
class DisplaceAtFirstExpose : public QObject {
public:
    // The window must already have its native handle, so show it first; windowHandle() is null
    // before that. Expose events go to the QWindow and not to the widget, hence the filter there.
    explicit DisplaceAtFirstExpose(QWidget* window) : m_window(window)
    {
        window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the first expose displaces the window; moving it at each one would keep undoing the
        // placement. The flag is set before the move, so an expose caused by the move does not
        // come in here again.
        if (event->type() == QEvent::Expose && !m_done) {
            m_done = true;
            m_window->move(0, 0);
        }
        // The event must travel on, because the placement reacts to this same expose.
        return false;
    }
    // Not owned; the window must outlive this filter's use.
    QWidget* m_window;
    // Also read by the test, to know that the displacement took place.
    bool m_done = false;
};

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void twips_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("pixels");
        // Fifteen twips make one pixel, so 5040 / 15 = 336 in the next row.
        QTest::newRow("one pixel") << 15.0 << 1;
        QTest::newRow("design width") << 5040.0 << 336;
        // 7 / 15 is about 0.47 and gives 0, while 8 / 15 is about 0.53 and gives 1.
        QTest::newRow("rounds down") << 7.0 << 0;
        QTest::newRow("rounds up") << 8.0 << 1;
        QTest::newRow("negative") << -1500.0 << -100;
        // Converting a double beyond the range of int is undefined in C++, so the value has to be
        // limited before the conversion.
        QTest::newRow("huge") << 1e30 << zem::kMaxScenePixels;
        QTest::newRow("huge negative") << -3.4e38 << -zem::kMaxScenePixels;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << zem::kMaxScenePixels;
        // NaN compares false with every bound and can slip through a limit made of comparisons, so
        // it has its own expected result.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    }
    void twips()
    {
        QFETCH(double, twips);
        QFETCH(int, pixels);
        QCOMPARE(zem::twipsToPixels(twips), pixels);
    }

    void twipsRectangles()
    {
        QCOMPARE(zem::twipsToPixels(1500, 3000, 5040, 4545), QRect(100, 200, 336, 303));
        QCOMPARE(zem::pixelsToTwips(QRect(100, 200, 336, 303)), QRectF(1500, 3000, 5040, 4545));
        QCOMPARE(zem::twipsToPixelPoint(-15, 30), QPoint(-1, 2));
        QCOMPARE(zem::twipsToPixelSize(480, 240), QSize(32, 16));
        // A hostile rectangle stays one that Qt can compute with.
        const QRect huge = zem::twipsToPixels(3e38, 3e38, 3e38, 3e38);
        // Left and width are each limited to kMaxScenePixels, and QRect::right() is left + width -
        // 1. That sum must still fit in an int.
        QCOMPARE(huge.right(), 2 * zem::kMaxScenePixels - 1);
    }

    // One 1920 x 1080 screen with a 40 px panel at the bottom, and a second one of 1280 x 1024 to its
    // right, placed lower.
    void fitOnScreens_data()
    {
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("shown");
        // The panel is already taken off: 1080 - 40 = 1040.
        const QList<QRect> one{QRect(0, 0, 1920, 1040)};
        const QList<QRect> two{QRect(0, 0, 1920, 1040), QRect(1920, 200, 1280, 1024)};
        QTest::newRow("inside") << one << QRect(100, 100, 400, 300) << QRect(100, 100, 400, 300);
        // Exactly enough remains visible: 1920 - 1872 = 48 across and 1040 - 992 = 48 down.
        QTest::newRow("48 x 48 on screen stays") << one << QRect(1872, 992, 400, 300) << QRect(1872, 992, 400, 300);
        // One pixel less (1920 - 1873 = 47) moves the window fully inside, to 1920 - 400 = 1520.
        // Only the axis that needs it changes, so y stays 500.
        QTest::newRow("47 wide on screen moves") << one << QRect(1873, 500, 400, 300) << QRect(1520, 500, 400, 300);
        QTest::newRow("47 high on screen moves") << one << QRect(500, 993, 400, 300) << QRect(500, 740, 400, 300);
        QTest::newRow("under the panel") << one << QRect(500, 1045, 400, 30) << QRect(500, 1010, 400, 30);
        QTest::newRow("far right and below (made at 1x, shown at 2x)")
            << QList<QRect>{QRect(0, 0, 960, 540)} << QRect(1500, 800, 300, 200) << QRect(660, 340, 300, 200);
        QTest::newRow("left of and above the screen") << one << QRect(-5000, -70000, 400, 300) << QRect(0, 0, 400, 300);
        // A window too large to fit is aligned with the top left corner. Aligning the right edge
        // instead would put x at 1920 - 2500 = -580 and hide the left part.
        QTest::newRow("larger than the screen, off it")
            << one << QRect(4000, 3000, 2500, 1200) << QRect(0, 0, 2500, 1200);
        // More than 48 x 48 is visible, so it stays, although it could never fit.
        QTest::newRow("larger than the screen, on it")
            << one << QRect(-100, -100, 2500, 1200) << QRect(-100, -100, 2500, 1200);
        QTest::newRow("wider only") << one << QRect(3000, 200, 2500, 300) << QRect(0, 200, 2500, 300);
        // Only 20 of its 30 pixels are on the screen. A side shorter than 48 must be visible in
        // full, so x becomes 1920 - 30 = 1890.
        QTest::newRow("smaller than 48 needs all of it") << one << QRect(1900, 10, 30, 30) << QRect(1890, 10, 30, 30);
        QTest::newRow("small and whole stays") << one << QRect(1890, 10, 30, 30) << QRect(1890, 10, 30, 30);
        QTest::newRow("on the second screen") << two << QRect(2500, 600, 400, 300) << QRect(2500, 600, 400, 300);
        // The second screen starts at y = 200, so this place lies on neither. The second is
        // nearer, and only y changes.
        QTest::newRow("above the second screen, beside the first")
            << two << QRect(2500, 20, 400, 100) << QRect(2500, 200, 400, 100);
        // The second screen ends at 1920 + 1280 = 3200, so x becomes 3200 - 400 = 2800.
        QTest::newRow("nearest is the second") << two << QRect(5000, 900, 400, 300) << QRect(2800, 900, 400, 300);
        // 120 pixels of the width lie on the first screen and 280 on the second, so a window
        // across the edge is left alone.
        QTest::newRow("across both, enough on one") << two << QRect(1800, 300, 400, 300) << QRect(1800, 300, 400, 300);
        QTest::newRow("a gone monitor's place (5000 px right)")
            << one << QRect(5000, 100, 600, 400) << QRect(1320, 100, 600, 400);
        // With nothing to fit into, the wanted rectangle comes back unchanged.
        QTest::newRow("no screens") << QList<QRect>{} << QRect(9000, 9000, 10, 10) << QRect(9000, 9000, 10, 10);
        QTest::newRow("extreme stored place")
            << one << QRect(-zem::kMaxScenePixels, zem::kMaxScenePixels, 500, 500) << QRect(0, 540, 500, 500);
    }
    void fitOnScreens()
    {
        QFETCH(QList<QRect>, areas);
        QFETCH(QRect, wanted);
        QFETCH(QRect, shown);
        QCOMPARE(zem::fitOnScreens(wanted, areas), shown);
    }

    // A stored place off every screen shows on the screen; the stored rectangle is what an unmoved
    // window gives back, and a window moved by hand gives its own place.
    void placedOnScreenStoresWhatItRead()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        const QRect stored(screen.right() + 4000, screen.bottom() + 3000, 200, 100);
        zem::placeOnScreen(&window, stored);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QRect::right() and bottom() name the last pixel inside, so + 1 gives the edge that the
        // window must touch.
        const QRect shown(screen.right() + 1 - 200, screen.bottom() + 1 - 100, 200, 100);
        QTRY_COMPARE(window.geometry(), shown);
        QCOMPARE(zem::rectangleToStore(&window), stored);

        window.move(shown.topLeft() - QPoint(10, 20));
        QCOMPARE(zem::rectangleToStore(&window), QRect(shown.topLeft() - QPoint(10, 20), QSize(200, 100)));

        // Never given to placeOnScreen, so there is no stored rectangle to return and its own
        // geometry counts.
        QWidget never(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        never.setGeometry(5, 6, 70, 80);
        QCOMPARE(zem::rectangleToStore(&never), QRect(5, 6, 70, 80));
    }

    // With a frame (the editor's sizing border), the stored rectangle is what lies inside it: that goes
    // on the screen as it would without a frame, and the frame around it may reach beyond the edge.
    void frameLiesAroundTheStoredRectangle()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QMargins frame(4, 4, 4, 4);
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        const QRect stored(screen.right() + 4000, 100, 200, 100);
        zem::placeOnScreen(&window, stored, frame);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect inside(screen.right() + 1 - 200, 100, 200, 100);
        // The frame adds 4 pixels on each side: 200 x 100 becomes 208 x 108, and the right border
        // lies beyond the screen.
        QTRY_COMPARE(window.geometry(), inside.marginsAdded(frame));
        QCOMPARE(zem::rectangleToStore(&window, frame), stored);
        window.move(window.pos() - QPoint(30, 0));
        // After a move the frame is taken off the window's geometry again, which leaves the inner
        // rectangle 30 pixels further left.
        QCOMPARE(zem::rectangleToStore(&window, frame), inside.translated(-30, 0));
    }

    void placedBeforeOrAfterShowing_data()
    {
        QTest::addColumn<bool>("showFirst");
        QTest::newRow("placed, then shown") << false;
        QTest::newRow("shown at the design place, then placed") << true;
    }
    void placedBeforeOrAfterShowing()
    {
        QFETCH(bool, showFirst);
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        const QRect target(120, 80, 300, 200);
        if (showFirst) {
            window.setGeometry(0, 0, 336, 303);
            window.show();
        }
        // In the second row the window is already visible here, so its place must take effect
        // without a show that follows.
        zem::placeTopLevel(&window, target);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), target);
        // The widget and its native window keep separate geometries, and both must agree.
        QCOMPARE(window.windowHandle()->geometry(), target);
    }

    // Whatever moved the window just before its first expose (a reparenting window manager, or Qt
    // taking it to be at (0,0)), it ends at its place.
    void placeIsSetAgainAtTheFirstExpose()
    {
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        zem::placeTopLevel(&window, QRect(10, 10, 50, 50));
        zem::placeTopLevel(&window, QRect(200, 150, 120, 90)); // the last place counts
        window.show();
        // Created after show, which makes the window handle, and after the placements, so that its
        // filter runs before theirs.
        DisplaceAtFirstExpose displacer(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Without this the test could pass with the window never displaced.
        QVERIFY(displacer.m_done);
        QTRY_COMPARE(window.geometry(), QRect(200, 150, 120, 90));
    }

    // Once the window has been shown at its place, later moves are the user's and stay.
    void laterMovesAreKept()
    {
        QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        zem::placeTopLevel(&window, QRect(40, 30, 100, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(300, 310);
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Leaves time for a late second placement to do its damage; a QTRY_COMPARE would pass at
        // once and miss it.
        QTest::qWait(50);
        QCOMPARE(window.pos(), QPoint(300, 310));
        // No child object may stay behind on the window once its place has been set.
        QVERIFY(window.findChildren<QObject*>().isEmpty());
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
