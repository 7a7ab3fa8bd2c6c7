/*
 * Decides whether a window rectangle is visible enough on some screen and, if not, moves it into
 * the nearest available area without resizing it. Each area is first tested for enough overlap,
 * then ranked by gap and covered area; the winner bounds the x and y starts separately. The areas
 * are passed in, so the fitting itself never queries the screens.
 */
#include "platform/window/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace zem {

namespace {

bool showsEnough(const QRect& wanted, const QRect& area)
{
    const QRect onArea = wanted.intersected(area);
    // A 30-pixel-wide window needs all 30, a 400-pixel one needs 48. The floor of 1 keeps a
    // zero-sized rectangle from passing without any overlap.
    const int needWidth = std::min(kMinimumOnScreenPixels, std::max(1, wanted.width()));
    const int needHeight = std::min(kMinimumOnScreenPixels, std::max(1, wanted.height()));
    return onArea.width() >= needWidth && onArea.height() >= needHeight;
}

// The gap between two rectangles, squared (0 when they overlap); 64-bit, as stored places can lie
// far beyond any screen.
qint64 squaredGap(const QRect& a, const QRect& b)
{
    const qint64 dx = std::max<qint64>({0, qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max<qint64>({0, qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

qint64 overlapArea(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

int clampedStart(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    // The check above keeps the upper bound from falling below the lower, which std::clamp
    // requires. Start 1900, length 400 in an area from 0 to 1920 gives 1520.
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QRect fitOnScreens(const QRect& wanted, const QList<QRect>& areas)
{
    const QRect* nearest = nullptr;
    qint64 nearestGap = std::numeric_limits<qint64>::max();
    qint64 nearestOverlap = -1;
    for (const QRect& area : areas) {
        if (area.isEmpty())
            continue;
        // One sufficient area settles it, even after a nearer candidate was noted.
        if (showsEnough(wanted, area))
            return wanted;
        // The nearest area; among areas it touches, the one it covers most; then the first listed.
        const qint64 gap = squaredGap(wanted, area);
        const qint64 overlap = overlapArea(wanted, area);
        if (gap < nearestGap || (gap == nearestGap && overlap > nearestOverlap)) {
            nearest = &area;
            nearestGap = gap;
            nearestOverlap = overlap;
        }
    }
    // Still null when the list is empty or holds only empty areas.
    if (!nearest)
        return wanted;
    const QRect& area = *nearest;
    return QRect(clampedStart(wanted.x(), wanted.width(), area.x(), area.width()),
                 clampedStart(wanted.y(), wanted.height(), area.y(), area.height()), wanted.width(), wanted.height());
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace zem
