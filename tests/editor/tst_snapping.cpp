// Snapping of moved and resized rectangles, and the grid spacing read from the editor's settings.

#include "editor/Snapping.h"
#include "platform/settings/Settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// The window and a neighbour used by most rows: x targets 100/120/140, y targets 20/30/40; the
// window's are 0/200/400 and 0/150/300.
const QSizeF kWindow(400, 300);
const QRectF kNeighbour(100, 20, 40, 20);

// Writes each line as its two end points, in list order, so that comparing two such texts checks
// the number, the order and the coordinates of the guides at once, and a failure prints them
// readably. An empty list gives an empty string, which is what rows without guides compare to.
QString describe(const QList<QLineF>& lines)
{
    QStringList parts;
    for (const QLineF& l : lines)
        parts << u"(%1,%2)-(%3,%4)"_s.arg(l.x1()).arg(l.y1()).arg(l.x2()).arg(l.y2());
    return parts.join(u' ');
}

} // namespace

// Qt Test pairs the slots by name: it calls move_data() once to fill the table, then move() once
// for each row, and so on for the others. A column's name and type must match the QFETCH that
// reads it.
class TestSnapping : public QObject {
    Q_OBJECT
private slots:
    void move_data();
    void move();
    void resize_data();
    void resize();
    void gridFromSettings_data();
    void gridFromSettings();
};

// Each row gives the rectangle before and after the snap. A guide to a neighbour reaches over both
// the neighbour and the rectangle as it lies after the snap; a guide to the window crosses the
// whole window. Vertical guides are listed before horizontal ones, and the order matters to the
// comparison.
void TestSnapping::move_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<QList<QRectF>>("others");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QList<QLineF>>("guides");

    const QList<QRectF> n{kNeighbour};
    // The left edge is 4 from 100, while the centre at 129 is 9 from 120 and the right edge at 154
    // is 14 from 140, so x moves by -4. The guide covers y 20 to 110, from the neighbour's top to
    // the rectangle's bottom.
    QTest::newRow("left to a neighbour's left") << QRectF(104, 100, 50, 10) << n << true << 0
                                                << QRectF(100, 100, 50, 10) << QList<QLineF>{QLineF(100, 20, 100, 110)};
    QTest::newRow("left to a neighbour's right")
        << QRectF(144, 100, 40, 10) << n << true << 0 << QRectF(140, 100, 40, 10)
        << QList<QLineF>{QLineF(140, 20, 140, 110)};
    QTest::newRow("right to a neighbour's left") << QRectF(47, 100, 50, 10) << n << true << 0 << QRectF(50, 100, 50, 10)
                                                 << QList<QLineF>{QLineF(100, 20, 100, 110)};
    // All three lines lie near something: 97 is 3 from 100, the centre 122 is 2 from 120 and 147
    // is 7 from 140. The centre is nearest, so x becomes 95.
    QTest::newRow("centre to a neighbour's centre")
        << QRectF(97, 100, 50, 10) << n << true << 0 << QRectF(95, 100, 50, 10)
        << QList<QLineF>{QLineF(120, 20, 120, 110)};
    QTest::newRow("top to a neighbour's bottom") << QRectF(300, 43, 20, 30) << n << true << 0 << QRectF(300, 40, 20, 30)
                                                 << QList<QLineF>{QLineF(100, 40, 320, 40)};
    QTest::newRow("middle to a neighbour's middle")
        << QRectF(300, 27, 20, 8) << n << true << 0 << QRectF(300, 26, 20, 8)
        << QList<QLineF>{QLineF(100, 30, 320, 30)};
    // Top 22, middle 32 and bottom 42 are each 2 below their targets. One shift of -2 satisfies
    // all three, and each gets its guide, from the top down.
    QTest::newRow("same height: a guide for each line that holds")
        << QRectF(300, 22, 20, 20) << n << true << 0 << QRectF(300, 20, 20, 20)
        << QList<QLineF>{QLineF(100, 20, 320, 20), QLineF(100, 30, 320, 30), QLineF(100, 40, 320, 40)};
    QTest::newRow("window's left edge") << QRectF(3, 100, 50, 10) << n << true << 0 << QRectF(0, 100, 50, 10)
                                        << QList<QLineF>{QLineF(0, 0, 0, 300)};
    QTest::newRow("window's right and bottom edges")
        << QRectF(346, 287, 50, 10) << n << true << 0 << QRectF(350, 290, 50, 10)
        << QList<QLineF>{QLineF(400, 0, 400, 300), QLineF(0, 300, 400, 300)};
    QTest::newRow("window's centre") << QRectF(178, 128, 40, 40) << n << true << 0 << QRectF(180, 130, 40, 40)
                                     << QList<QLineF>{QLineF(200, 0, 200, 300), QLineF(0, 150, 400, 150)};
    // This row and the next fix the limit as inclusive: a distance of 6 snaps, 6.5 does not.
    QTest::newRow("exactly 6 px snaps") << QRectF(106, 100, 50, 10) << n << true << 0 << QRectF(100, 100, 50, 10)
                                        << QList<QLineF>{QLineF(100, 20, 100, 110)};
    QTest::newRow("beyond 6 px stays") << QRectF(106.5, 100, 50, 10) << n << true << 0 << QRectF(106.5, 100, 50, 10)
                                       << QList<QLineF>{};
    // The distances are 4 (104 to 100), 3 (123 to 120) and 2 (142 to 140). After the shift of -2
    // only the right edge lies on a target, hence a single guide.
    QTest::newRow("nearest of the rectangle's three lines wins")
        << QRectF(104, 100, 38, 10) << n << true << 0 << QRectF(102, 100, 38, 10)
        << QList<QLineF>{QLineF(140, 20, 140, 110)};
    // The left edge at 145 is 5 from both 140 and 150, but the right edge at 147 is 3 from 150 and
    // decides.
    QTest::newRow("nearest of two neighbours wins")
        << QRectF(145, 100, 2, 10) << QList<QRectF>{kNeighbour, QRectF(150, 200, 30, 20)} << true << 0
        << QRectF(148, 100, 2, 10) << QList<QLineF>{QLineF(150, 100, 150, 220)};
    // The guides show that both axes are settled first: the vertical one ends at 70, the bottom
    // after the move, not at 73 where it was before.
    QTest::newRow("both axes, each to its own target")
        << QRectF(104, 43, 50, 30) << n << true << 0 << QRectF(100, 40, 50, 30)
        << QList<QLineF>{QLineF(100, 20, 100, 70), QLineF(100, 40, 150, 40)};
    QTest::newRow("off while Alt is held")
        << QRectF(104, 43, 50, 30) << n << false << 10 << QRectF(104, 43, 50, 30) << QList<QLineF>{};
    QTest::newRow("grid: top-left to the nearest point, no guide")
        << QRectF(303, 247, 20, 20) << n << true << 10 << QRectF(300, 250, 20, 20) << QList<QLineF>{};
    // The 6 px limit is for lines of neighbours and the window only. With a spacing of 50, 320
    // goes to 300 and 230 to 250, 20 px each.
    QTest::newRow("grid: a point further than 6 px still holds")
        << QRectF(320, 230, 20, 20) << n << true << 50 << QRectF(300, 250, 20, 20) << QList<QLineF>{};
    // Each axis chooses for itself. In x the neighbour is 2 away and the grid point 90 is 12 away,
    // so the neighbour wins; in y no line is near, and 100 goes to the grid point 90.
    QTest::newRow("grid: a nearer neighbour wins")
        << QRectF(102, 100, 50, 10) << n << true << 30 << QRectF(100, 90, 50, 10)
        << QList<QLineF>{QLineF(100, 20, 100, 100)};
    // Multiples of 7 give 105, only 1 from the left edge, against 4 to the neighbour's 100. In y,
    // 100 goes to 98.
    QTest::newRow("grid: a nearer grid point wins")
        << QRectF(104, 100, 50, 10) << n << true << 7 << QRectF(105, 98, 50, 10) << QList<QLineF>{};
}

void TestSnapping::move()
{
    QFETCH(QRectF, rect);
    QFETCH(QList<QRectF>, others);
    QFETCH(bool, enabled);
    QFETCH(int, grid);
    QFETCH(QRectF, expected);
    QFETCH(QList<QLineF>, guides);

    // The 6 is the snapping distance that the rows' numbers are built on; changing it here
    // invalidates the expected values.
    const SnapOutcome out = snapMove(rect, others, kWindow, SnapOptions{enabled, 6, grid});
    QCOMPARE(out.rect, expected);
    QCOMPARE(describe(out.guides), describe(guides));
}

// The edges travel as an int and are turned back into Qt::Edges by resize(). Only the named edges
// may move, so the opposite edge stays put and the size takes up the difference.
void TestSnapping::resize_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("edges");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QRectF>("expected");
    QTest::addColumn<QList<QLineF>>("guides");

    QTest::newRow("right edge only, though the left lies near a target")
        << QRectF(102, 100, 36, 10) << int(Qt::RightEdge) << true << 0 << QRectF(102, 100, 38, 10)
        << QList<QLineF>{QLineF(140, 20, 140, 110)};
    // The centre at 119 is 1 from 120, yet nothing moves, because the dragged right edge at 148 is
    // 8 from 140.
    QTest::newRow("the centre does not snap")
        << QRectF(90, 100, 58, 10) << int(Qt::RightEdge) << true << 0 << QRectF(90, 100, 58, 10) << QList<QLineF>{};
    QTest::newRow("left edge to the window's") << QRectF(4, 100, 50, 10) << int(Qt::LeftEdge) << true << 0
                                               << QRectF(0, 100, 54, 10) << QList<QLineF>{QLineF(0, 0, 0, 300)};
    QTest::newRow("top edge to a neighbour's middle")
        << QRectF(300, 32, 20, 50) << int(Qt::TopEdge) << true << 0 << QRectF(300, 30, 20, 52)
        << QList<QLineF>{QLineF(100, 30, 320, 30)};
    QTest::newRow("a corner: both its edges")
        << QRectF(300, 200, 97, 97) << int(Qt::RightEdge | Qt::BottomEdge) << true << 0 << QRectF(300, 200, 100, 100)
        << QList<QLineF>{QLineF(400, 0, 400, 300), QLineF(0, 300, 400, 300)};
    // The right edge at 103 is within 3 of the target 100, but that is also the left edge, and
    // snapping would leave no width. The rectangle stays as it is.
    QTest::newRow("never inside out") << QRectF(100, 100, 3, 10) << int(Qt::RightEdge) << true << 0
                                      << QRectF(100, 100, 3, 10) << QList<QLineF>{};
    QTest::newRow("off while Alt is held")
        << QRectF(102, 100, 36, 10) << int(Qt::RightEdge) << false << 10 << QRectF(102, 100, 36, 10) << QList<QLineF>{};
    // Right and bottom go from 347 and 247 to 350 and 250, while left and top stay off the grid at
    // 303 and 203.
    QTest::newRow("grid: only the dragged edges") << QRectF(303, 203, 44, 44) << int(Qt::RightEdge | Qt::BottomEdge)
                                                  << true << 10 << QRectF(303, 203, 47, 47) << QList<QLineF>{};
}

void TestSnapping::resize()
{
    QFETCH(QRectF, rect);
    QFETCH(int, edges);
    QFETCH(bool, enabled);
    QFETCH(int, grid);
    QFETCH(QRectF, expected);
    QFETCH(QList<QLineF>, guides);

    const SnapOutcome out = snapResize(rect, Qt::Edges(edges), {kNeighbour}, kWindow, SnapOptions{enabled, 6, grid});
    QCOMPARE(out.rect, expected);
    QCOMPARE(describe(out.guides), describe(guides));
}

// Whole numbers from 1 to 500 are accepted, and 0 means no grid. Anything else gives 0 as well: it
// is neither clamped to the range nor cut down to its leading digits, as 501 and "12px" show.
void TestSnapping::gridFromSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("absent") << QString() << 0;
    QTest::newRow("a size") << u"20"_s << 20;
    QTest::newRow("spaces around") << u" 8 "_s << 8;
    QTest::newRow("one") << u"1"_s << 1;
    QTest::newRow("widest") << u"500"_s << 500;
    QTest::newRow("off") << u"0"_s << 0;
    QTest::newRow("negative") << u"-5"_s << 0;
    QTest::newRow("not a number") << u"abc"_s << 0;
    QTest::newRow("with a unit") << u"12px"_s << 0;
    QTest::newRow("fraction") << u"1.5"_s << 0;
    QTest::newRow("absurd") << u"501"_s << 0;
    QTest::newRow("overflow") << u"99999999999"_s << 0;
}

void TestSnapping::gridFromSettings()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // Without this, a row would start with the value saved by the one before it, and "absent"
    // could find a value from an earlier run.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMEdit.conf"_s);
    // A null string stands for a setting that was never written, so nothing is saved for it.
    if (!stored.isNull())
        QVERIFY(saveSetting(u"ZEMEdit"_s, u"Design"_s, u"GridSize"_s, stored));
    QCOMPARE(designGridPixels(), expected);
}

QTEST_GUILESS_MAIN(TestSnapping)
#include "tst_snapping.moc"
