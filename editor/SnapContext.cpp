/*
 * Narrows the stored target rectangles to those near the dragged one, then leaves the snapping
 * itself to snapMove or snapResize. The targets, window and grid stay fixed after construction, so
 * each call depends only on its arguments.
 */
#include "editor/SnapContext.h"

#include <cmath>

namespace zem {

namespace {

constexpr double kSnapPixels = 6;

} // namespace

SnapContext::SnapContext(QList<QRectF> others, const QSizeF& window, int grid)
    : m_others(std::move(others)), m_window(window), m_grid(grid)
{
}

// A grid of 20 gives 20 / 2 + 1 = 11 pixels; without a grid the 6 pixels of kSnapPixels win over
// 1.
double SnapContext::reach() const
{
    // A grid snap may carry the rectangle up to half a grid step onto a target.
    return qMax(kSnapPixels, m_grid / 2.0 + 1);
}

QList<QRectF> SnapContext::withinReach(const QRectF& rect) const
{
    const double r = reach();
    const double xs[] = {rect.left(), rect.center().x(), rect.right()};
    const double ys[] = {rect.top(), rect.center().y(), rect.bottom()};
    auto near = [r](const double(&points)[3], double lo, double hi) {
        const double mid = (lo + hi) / 2;
        for (const double p : points) {
            if (std::abs(p - lo) <= r || std::abs(p - mid) <= r || std::abs(p - hi) <= r)
                return true;
        }
        return false;
    };
    QList<QRectF> found;
    for (const QRectF& other : m_others) {
        // One axis is enough: a target far below still counts when its left edge lines up.
        if (near(xs, other.left(), other.right()) || near(ys, other.top(), other.bottom()))
            found << other;
    }
    return found;
}

SnapOutcome SnapContext::moved(const QRectF& pixels, bool enabled) const
{
    // The rectangle comes back unchanged and without guides.
    if (!enabled)
        return {pixels, {}};
    return snapMove(pixels, withinReach(pixels), m_window, SnapOptions{enabled, kSnapPixels, m_grid});
}

SnapOutcome SnapContext::resized(const QRectF& pixels, Qt::Edges edges, bool enabled) const
{
    if (!enabled)
        return {pixels, {}};
    return snapResize(pixels, edges, withinReach(pixels), m_window, SnapOptions{enabled, kSnapPixels, m_grid});
}

} // namespace zem
