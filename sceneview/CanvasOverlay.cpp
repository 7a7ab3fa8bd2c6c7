/*
 * Works out where selection handles lie, which handle a point hits and what area the whole overlay
 * covers. handleAt tests the rectangles that handles() returns, and both handleAt and bounds widen
 * a frame by kHandleSize to take in its handles.
 */
#include "sceneview/CanvasOverlay.h"

namespace zem {

QList<CanvasOverlay::Handle> CanvasOverlay::handles(const QRect& frame)
{
    // Just outside the frame, so that a press anywhere on the item itself still drags it.
    const int size = kHandleSize;
    const int half = size / 2;
    auto at = [size](int x, int y, Qt::Edges edges) { return Handle{QRect(x, y, size, size), edges}; };
    const int before = -size;
    const int leftX = frame.left() + before;
    const int topY = frame.top() + before;
    // Left plus width is the first pixel past the frame. A frame at 10 with width 20 covers 10 to
    // 29, so its handles start at 3 on the left, 30 on the right and 10 + 10 - 3 = 17 in the
    // middle.
    const int rightX = frame.left() + frame.width();
    const int bottomY = frame.top() + frame.height();
    const int middleX = frame.left() + frame.width() / 2 - half;
    const int middleY = frame.top() + frame.height() / 2 - half;
    return {
        at(leftX, topY, Qt::LeftEdge | Qt::TopEdge),
        at(rightX, topY, Qt::RightEdge | Qt::TopEdge),
        at(leftX, bottomY, Qt::LeftEdge | Qt::BottomEdge),
        at(rightX, bottomY, Qt::RightEdge | Qt::BottomEdge),
        at(middleX, topY, Qt::TopEdge),
        at(middleX, bottomY, Qt::BottomEdge),
        at(leftX, middleY, Qt::LeftEdge),
        at(rightX, middleY, Qt::RightEdge),
    };
}

std::optional<QPair<int, Qt::Edges>> CanvasOverlay::handleAt(const QPoint& point) const
{
    for (int i = int(frames.size()) - 1; i >= 0; --i) {
        // A cheap test that spares building eight handles for frames far from the point.
        const QRect reach = frames[i].adjusted(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
        if (!reach.contains(point))
            continue;
        for (const Handle& handle : handles(frames[i])) {
            if (handle.rect.contains(point))
                return QPair<int, Qt::Edges>(i, handle.edges);
        }
    }
    return std::nullopt;
}

QRect CanvasOverlay::bounds() const
{
    QRect all;
    for (const QRect& frame : frames)
        all |= frame;
    // The handle margin goes on before the band and guides are joined, as they have no handles,
    // and is skipped when there are no frames.
    if (!all.isNull())
        all.adjust(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
    if (band)
        all |= band->adjusted(-1, -1, 1, 1);
    // A vertical guide has no width of its own; the margin makes one at x = 10 cover 9 to 11.
    for (const QLineF& guide : guides)
        all |= QRectF(guide.p1(), guide.p2()).normalized().toAlignedRect().adjusted(-1, -1, 2, 2);
    return all;
}

} // namespace zem
