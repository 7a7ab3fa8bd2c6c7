#include "platform/graphics/Twips.h"
#include "platform/window/WindowPlacement.h"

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
    explicit DisplaceAtFirstExpose(QWidget* window) : m_window(window)
    {
        window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !m_done) {
            m_done = true;
            m_window->move(0, 0);
        }
        return false;
    }
    QWidget* m_window;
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
        QTest::newRow("one pixel") << 15.0 << 1;
        QTest::newRow("design width") << 5040.0 << 336;
        QTest::newRow("rounds down") << 7.0 << 0;
        QTest::newRow("rounds up") << 8.0 << 1;
        QTest::newRow("negative") << -1500.0 << -100;
        QTest::newRow("huge") << 1e30 << zem::kMaxScenePixels;
        QTest::newRow("huge negative") << -3.4e38 << -zem::kMaxScenePixels;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << zem::kMaxScenePixels;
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
        QCOMPARE(huge.right(), 2 * zem::kMaxScenePixels - 1);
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
        zem::placeTopLevel(&window, target);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.geometry(), target);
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
        DisplaceAtFirstExpose displacer(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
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
        QTest::qWait(50);
        QCOMPARE(window.pos(), QPoint(300, 310));
        QVERIFY(window.findChildren<QObject*>().isEmpty());
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
