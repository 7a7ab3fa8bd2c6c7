/*
 * Computes where a dragged rectangle lands when it comes near another item, the window's edges or
 * centre, or a grid line, and which guide lines to draw there. Both snap functions treat X and Y
 * separately through the same helpers: targetsOn() lists the coordinates to snap to, Best keeps
 * the nearest candidate, and addGuides() runs last, on the final rectangle. With options.enabled
 * false they return the rectangle unchanged and no guides. designGridPixels() reads a grid spacing
 * from the settings, where 0 means no grid.
 */
#include "editor/Snapping.h"

#include "platform/settings/Settings.h"

#include <QMap>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// A rectangle seen along one axis: its span there and its span across (for a guide's length).
struct Span {
    double lo = 0;
    double hi = 0;
    double mid() const { return (lo + hi) / 2; }
};

enum class Axis { X, Y };

Span along(const QRectF& r, Axis axis)
{
    return axis == Axis::X ? Span{r.left(), r.right()} : Span{r.top(), r.bottom()};
}

Span across(const QRectF& r, Axis axis)
{
    return along(r, axis == Axis::X ? Axis::Y : Axis::X);
}

struct Target {
    double value;
    Span cross;
};

QList<Target> targetsOn(Axis axis, const QList<QRectF>& others, const QSizeF& window)
{
    QList<Target> targets;
    for (const QRectF& r : others) {
        const Span s = along(r, axis);
        const Span c = across(r, axis);
        targets << Target{s.lo, c} << Target{s.mid(), c} << Target{s.hi, c};
    }
    // The window comes after the items, so when both are equally near to a point, the item's
    // target is kept.
    const QRectF client(QPointF(0, 0), window);
    const Span s = along(client, axis);
    const Span c = across(client, axis);
    targets << Target{s.lo, c} << Target{s.mid(), c} << Target{s.hi, c};
    return targets;
}

// The nearest snap found so far on one axis: how far the point it belongs to moves.
struct Best {
    int point = -1;
    double delta = 0;
    double distance = std::numeric_limits<double>::infinity();
    void consider(int which, double from, double to, double threshold)
    {
        // The strict comparison keeps the first of two equally near candidates, so the order of
        // the calls decides ties.
        const double d = std::abs(to - from);
        if (d <= threshold && d < distance) {
            point = which;
            delta = to - from;
            distance = d;
        }
    }
};

double nearestGridLine(double v, int grid)
{
    // round() takes halves away from zero: with a grid of 10, 25 goes to 30 and -25 to -30.
    return std::round(v / grid) * grid;
}

// Guides for every listed point of the snapped rectangle that lies on a target: one line per
// target value, long enough to reach the rectangle and every target rectangle on it.
void addGuides(QList<QLineF>& guides, Axis axis, const QList<double>& points, const Span& rectCross,
               const QList<Target>& targets)
{
    constexpr double kSame = 1e-6;
    QMap<double, Span> lines;
    for (double p : points) {
        for (const Target& t : targets) {
            if (std::abs(t.value - p) > kSame)
                continue;
            auto it = lines.find(t.value);
            if (it == lines.end())
                it = lines.insert(t.value, rectCross);
            // A rectangle spanning 100 to 150 across the axis and a target spanning 20 to 60 give
            // a guide from 20 to 150.
            it->lo = std::min({it->lo, t.cross.lo, rectCross.lo});
            it->hi = std::max({it->hi, t.cross.hi, rectCross.hi});
        }
    }
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        if (axis == Axis::X)
            guides << QLineF(it.key(), it->lo, it.key(), it->hi);
        else
            guides << QLineF(it->lo, it.key(), it->hi, it.key());
    }
}

} // namespace

SnapOutcome snapMove(const QRectF& rect, const QList<QRectF>& others, const QSizeF& window, const SnapOptions& options)
{
    SnapOutcome out{rect, {}};
    if (!options.enabled)
        return out;
    for (Axis axis : {Axis::X, Axis::Y}) {
        const QList<Target> targets = targetsOn(axis, others, window);
        const Span s = along(rect, axis);
        const double points[] = {s.lo, s.mid(), s.hi};
        Best best;
        // With a threshold of 6, a rectangle from 100 to 140 and a single target at 143 move by 3,
        // as the right edge is nearest. A grid of 10 would then win with no move, because the left
        // edge already lies on 100.
        for (int i = 0; i < 3; ++i) {
            for (const Target& t : targets)
                best.consider(i, points[i], t.value, options.threshold);
        }
        // The grid holds the top-left on its points wherever it is, unless a nearer target wins.
        if (options.grid > 0)
            best.consider(0, s.lo, nearestGridLine(s.lo, options.grid), std::numeric_limits<double>::infinity());
        if (best.point < 0)
            continue;
        if (axis == Axis::X)
            out.rect.translate(best.delta, 0);
        else
            out.rect.translate(0, best.delta);
    }
    // Guides wait until both axes have moved, because a guide's length on one axis depends on the
    // position on the other.
    for (Axis axis : {Axis::X, Axis::Y}) {
        const Span s = along(out.rect, axis);
        addGuides(out.guides, axis, {s.lo, s.mid(), s.hi}, across(out.rect, axis), targetsOn(axis, others, window));
    }
    return out;
}

SnapOutcome snapResize(const QRectF& rect, Qt::Edges edges, const QList<QRectF>& others, const QSizeF& window,
                       const SnapOptions& options)
{
    SnapOutcome out{rect, {}};
    if (!options.enabled)
        return out;
    struct Dragged {
        Qt::Edge edge;
        Axis axis;
        bool low;
    };
    const Dragged all[] = {{Qt::LeftEdge, Axis::X, true},
                           {Qt::RightEdge, Axis::X, false},
                           {Qt::TopEdge, Axis::Y, true},
                           {Qt::BottomEdge, Axis::Y, false}};
    QList<double> movedX, movedY;
    for (const Dragged& d : all) {
        if (!edges.testFlag(d.edge))
            continue;
        const QList<Target> targets = targetsOn(d.axis, others, window);
        const Span s = along(out.rect, d.axis);
        const double edge = d.low ? s.lo : s.hi;
        const double opposite = d.low ? s.hi : s.lo;
        Best best;
        for (const Target& t : targets) {
            // A snap that would turn the rectangle inside out is no snap.
            if (d.low ? t.value < opposite : t.value > opposite)
                best.consider(0, edge, t.value, options.threshold);
        }
        if (options.grid > 0) {
            const double line = nearestGridLine(edge, options.grid);
            // With left at 12, right at 14 and a grid of 10, the right edge's nearest line is 10,
            // beyond the left edge, so the edge stays at 14 unless a target is in reach.
            if (d.low ? line < opposite : line > opposite)
                best.consider(0, edge, line, std::numeric_limits<double>::infinity());
        }
        const double snapped = edge + (best.point < 0 ? 0 : best.delta);
        // Each setter leaves the opposite edge in place, so the size changes, whereas translate()
        // in snapMove() keeps it.
        switch (d.edge) {
        case Qt::LeftEdge:
            out.rect.setLeft(snapped);
            break;
        case Qt::RightEdge:
            out.rect.setRight(snapped);
            break;
        case Qt::TopEdge:
            out.rect.setTop(snapped);
            break;
        case Qt::BottomEdge:
            out.rect.setBottom(snapped);
            break;
        }
        (d.axis == Axis::X ? movedX : movedY) << snapped;
    }
    // The lists also hold dragged edges that did not snap; these get no guide unless they lie on a
    // target.
    addGuides(out.guides, Axis::X, movedX, across(out.rect, Axis::X), targetsOn(Axis::X, others, window));
    addGuides(out.guides, Axis::Y, movedY, across(out.rect, Axis::Y), targetsOn(Axis::Y, others, window));
    return out;
}

int designGridPixels()
{
    bool ok = false;
    const int value = getSetting(u"ZEMEdit"_s, u"Design"_s, u"GridSize"_s).trimmed().toInt(&ok);
    // A value above the limit is dropped, not clamped: 501 gives 0. Text such as "8.5" fails in
    // toInt() and gives 0 too.
    if (!ok || value <= 0 || value > kMaxGridPixels)
        return 0;
    return value;
}

} // namespace zem
