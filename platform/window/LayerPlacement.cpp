/*
 * Scores each output with an area in one pass, by the area covered first and by squared distance
 * while nothing is covered. It then gives the rectangle's corner as an offset from the chosen
 * output's corner, or index -1 when no output has an area.
 */
#include "platform/window/LayerPlacement.h"

#include <algorithm>
#include <limits>

namespace zem {

namespace {

qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// 64-bit: stored places can lie far beyond any output.
qint64 squaredGap(const QRect& a, const QRect& b)
{
    // right() is the last column inside: columns 0 to 99 beside a start at 100 give 1, a shared
    // column gives 0.
    const qint64 dx = std::max<qint64>({0, qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max<qint64>({0, qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

LayerPlace placeOnOutputs(const QRect& rect, const QList<QRect>& outputs)
{
    // An empty window still has a place: its corner.
    const QRect probe = rect.isEmpty() ? QRect(rect.topLeft(), QSize(1, 1)) : rect;
    int best = -1;
    qint64 bestOverlap = 0;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    for (int i = 0; i < outputs.size(); ++i) {
        if (outputs[i].isEmpty())
            continue;
        const qint64 covered = overlap(probe, outputs[i]);
        const qint64 gap = covered > 0 ? 0 : squaredGap(probe, outputs[i]);
        // Both comparisons are strict, so a tie keeps the earlier output.
        if (covered > bestOverlap || (bestOverlap == 0 && covered == 0 && gap < bestGap)) {
            best = i;
            bestOverlap = covered;
            bestGap = gap;
        }
    }
    if (best < 0)
        return {};
    return {best, rect.topLeft() - outputs[best].topLeft()};
}

} // namespace zem
