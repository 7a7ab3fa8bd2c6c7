// Mouse moves and clock ticks in a real scene window, offscreen, counting paint events.
//   zem_bench_hover MIXED.zem CLOCK.zem [SECONDS]
// MIXED.zem must hold at least 100 items laid out by BenchLayout. Prints key=value lines.
#include "bench/BenchLayout.h"

#include "platform/dialogs/MessageBox.h"
#include "platform/power/LogindPowerBackend.h"
#include "platform/shell/ProcessShellBackend.h"
#include "runtime/RuntimeContext.h"
#include "runtime/ZEMScene.h"
#include "sceneview/SceneCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::bench;

namespace {

// Both mouse runs make the same number of moves, so the scene and floor figures divide by the same
// count.
constexpr int kMoves = 10000;
// Items visited in an across run, and the number of children the floor window gets. 10000 moves
// over 100 items make 100 full rounds.
constexpr int kAcross = 100;

// Installed on the application object, so it sees a paint event before the receiving object does
// and needs no hook in the windows measured. Counts are kept by receiver, the area as one sum.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_paints[watched];
            // The rectangles of a QRegion don't overlap, so adding up width times height gives the
            // exact area asked for in this event.
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                m_area += qint64(r.width()) * r.height();
        }
        // Returning true would swallow the event: nothing would be painted and the timings would
        // mean nothing.
        return false;
    }
    void reset()
    {
        m_paints.clear();
        m_area = 0;
    }
    qint64 area() const { return m_area; }
    int total() const
    {
        int sum = 0;
        for (int n : m_paints)
            sum += n;
        return sum;
    }
    // An object that received no paint since the last reset gives 0.
    int of(const QObject* object) const { return m_paints.value(object); }

private:
    // The pointers serve only as keys and are never followed, so an entry may outlive its object
    // until the next reset.
    QHash<const QObject*, int> m_paints;
    qint64 m_area = 0;
};

struct MoveResult {
    double microsPerMove = 0;
    int paints = 0;
};

// Moves within one item when `across` is false, otherwise from item to item over the first 100.
MoveResult moveMouse(QWidget* window, PaintCounter& counter, bool across)
{
    // The window must already have been shown, as a widget has no window handle before its native
    // window exists. main waits for exposure first.
    QWindow* handle = window->windowHandle();
    // Puts the pointer inside item 1 and handles what that causes before the reset, so entering
    // the window isn't charged to the run.
    QTest::mouseMove(handle, itemRect(1).center());
    QApplication::processEvents();
    counter.reset();
    QElapsedTimer timer;
    timer.start();
    for (int k = 0; k < kMoves; ++k) {
        QPoint at;
        if (across) {
            at = itemRect(k % kAcross).center();
        } else {
            // Stays at least 2 pixels inside the item's edges; x advances with each move, y every
            // seventh. For k = 20 the offset is (22, 4) in an item wider than 24 and higher than 6
            // pixels. The item must be more than 4 pixels each way, or the remainder would divide
            // by zero or go negative.
            const QRect r = itemRect(1);
            at = r.topLeft() + QPoint(2 + k % (r.width() - 4), 2 + (k / 7) % (r.height() - 4));
        }
        QTest::mouseMove(handle, at);
    }
    // Repaints the last moves left pending belong to the run, so they are handled before the clock
    // and the counter are read.
    QApplication::processEvents();
    MoveResult result;
    // Nanoseconds to microseconds, then per move: 50,000,000 ns over 10000 moves is 5 µs.
    result.microsPerMove = double(timer.nsecsElapsed()) / 1000.0 / kMoves;
    result.paints = counter.total();
    return result;
}

// The least a window can do under the same moves: plain children with mouse tracking, no handlers.
std::unique_ptr<QWidget> floorWindow()
{
    // Uses the geometry and item rectangles of the bench layout, so moveMouse can aim at the same
    // points here as in the scene.
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setGeometry(kWindowPixels);
    window->setMouseTracking(true);
    for (int i = 0; i < kAcross; ++i) {
        auto* child = new QWidget(window.get());
        child->setMouseTracking(true);
        child->setGeometry(itemRect(i));
    }
    window->show();
    return window;
}

bool waitExposed(QWidget* window)
{
    return QTest::qWaitForWindowExposed(window, 10000);
}

// The name becomes the prefix of four keys, for example within_us, within_paints, within_floor_us
// and within_floor_paints.
void printMoves(const char* name, const MoveResult& scene, const MoveResult& floor)
{
    std::printf("%s_us=%.3f\n%s_paints=%d\n%s_floor_us=%.3f\n%s_floor_paints=%d\n", name, scene.microsPerMove, name,
                scene.paints, name, floor.microsPerMove, name, floor.paints);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);
    if (argc < 3) {
        std::fprintf(stderr, "usage: zem_bench_hover MIXED.zem CLOCK.zem [SECONDS]\n");
        return 2;
    }
    // Text that isn't a number turns into 0 seconds.
    const double seconds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toDouble() : 5.5;
    PaintCounter counter;
    app.installEventFilter(&counter);
    // Nothing is double-clicked, so the real backends never act.
    ProcessShellBackend shell;
    LogindPowerBackend power;
    // The backends are declared before the context, so they are destroyed after it.
    RuntimeContext context(shell, power);

    {
        auto* scene = new ZEMScene(context);
        if (!scene->InitMe(QString::fromLocal8Bit(argv[1])) || !waitExposed(scene)) {
            std::fprintf(stderr, "zem_bench_hover: cannot show %s\n", argv[1]);
            return 1;
        }
        auto floor = floorWindow();
        if (!waitExposed(floor.get()))
            return 1;
        // Lets paints left over from showing the two windows pass before anything is measured.
        QTest::qWait(200);
        const MoveResult withinFloor = moveMouse(floor.get(), counter, false);
        const MoveResult within = moveMouse(scene, counter, false);
        const MoveResult acrossFloor = moveMouse(floor.get(), counter, true);
        const MoveResult across = moveMouse(scene, counter, true);
        printMoves("within", within, withinFloor);
        printMoves("across", across, acrossFloor);
        // Gone before the clock scene is made, so it can't add paints to the second measurement.
        delete scene;
    }

    auto* clock = new ZEMScene(context);
    if (!clock->InitMe(QString::fromLocal8Bit(argv[2])) || !waitExposed(clock)) {
        std::fprintf(stderr, "zem_bench_hover: cannot show %s\n", argv[2]);
        return 1;
    }
    QTest::qWait(300);
    int ticks = 0;
    int changes = 0;
    QStringList captions;
    const auto texts = [clock] {
        QStringList list;
        // Index 0 is left out here and in the area loop below, which is why tick_labels is count()
        // - 1.
        for (int i = 1; i < clock->tdctrl().count(); ++i)
            list << clock->tdctrl()[i]->text();
        return list;
    };
    // The texts before the first tick, so that tick has something to be compared with.
    captions = texts();
    // The lambda refers to locals of main; with clock as context object the connection ends when
    // clock is deleted, while those locals still exist.
    QObject::connect(clock->Timer1(), &CaptionClock::timeout, clock, [&] {
        ++ticks;
        const QStringList now = texts();
        for (int i = 0; i < now.size(); ++i)
            changes += now[i] != captions.value(i) ? 1 : 0;
        captions = now;
    });
    // No events run between the connection and this reset, so ticks and paints are counted over
    // the same span.
    counter.reset();
    QTest::qWait(int(seconds * 1000));
    // The canvas paints once per tick that changed captions, and only their rectangles.
    const int labelPaints = counter.of(clock->canvas());
    // The total area of the captions, a yardstick for the pixels painted per tick.
    qint64 captionArea = 0;
    for (int i = 1; i < clock->tdctrl().count(); ++i)
        captionArea += qint64(clock->tdctrl()[i]->size().width()) * clock->tdctrl()[i]->size().height();
    // The average takes in paints of every object, not just the canvas: 90000 pixels over 5 ticks
    // print 18000. Without a tick it prints 0 instead of dividing by zero.
    std::printf("tick_labels=%d\nticks=%d\ncaption_changes=%d\nlabel_paints=%d\nall_paints=%d\n"
                "painted_pixels_per_tick=%lld\ncaption_pixels=%lld\n",
                clock->tdctrl().count() - 1, ticks, changes, labelPaints, counter.total(),
                ticks ? counter.area() / ticks : 0LL, captionArea);
    delete clock;
    return 0;
}
