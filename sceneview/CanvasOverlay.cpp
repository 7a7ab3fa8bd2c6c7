#include "sceneview/CanvasOverlay.h"

namespace zem {

QList<CanvasOverlay::Handle> CanvasOverlay::handles(const QRect& frame)
{
    const int half = kHandleSize / 2;
    auto at = [half](int x, int y, Qt::Edges edges) {
        return Handle{QRect(x - half, y - half, kHandleSize, kHandleSize), edges};
    };
    const int left = frame.left();
    const int top = frame.top();
    const int right = frame.left() + frame.width();
    const int bottom = frame.top() + frame.height();
    const int middleX = left + frame.width() / 2;
    const int middleY = top + frame.height() / 2;
    return {
        at(left, top, Qt::LeftEdge | Qt::TopEdge),
        at(right, top, Qt::RightEdge | Qt::TopEdge),
        at(left, bottom, Qt::LeftEdge | Qt::BottomEdge),
        at(right, bottom, Qt::RightEdge | Qt::BottomEdge),
        at(middleX, top, Qt::TopEdge),
        at(middleX, bottom, Qt::BottomEdge),
        at(left, middleY, Qt::LeftEdge),
        at(right, middleY, Qt::RightEdge),
    };
}

std::optional<QPair<int, Qt::Edges>> CanvasOverlay::handleAt(const QPoint& point) const
{
    for (int i = int(frames.size()) - 1; i >= 0; --i) {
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
    if (!all.isNull())
        all.adjust(-kHandleSize, -kHandleSize, kHandleSize, kHandleSize);
    if (band)
        all |= band->adjusted(-1, -1, 1, 1);
    for (const QLineF& guide : guides)
        all |= QRectF(guide.p1(), guide.p2()).normalized().toAlignedRect().adjusted(-1, -1, 2, 2);
    return all;
}

} // namespace zem
