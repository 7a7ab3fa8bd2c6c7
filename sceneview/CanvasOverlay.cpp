#include "sceneview/CanvasOverlay.h"

namespace zem {

namespace {

// Up to this many frames repaint along their edges; more repaint the rectangle around them all.
constexpr int kFramesApart = 4;

} // namespace

QList<CanvasOverlay::Handle> CanvasOverlay::handles(const QRect& frame)
{
    // Just outside the frame, so that a press anywhere on the item itself still drags it.
    const int size = kHandleSize;
    const int half = size / 2;
    auto at = [size](int x, int y, Qt::Edges edges) { return Handle{QRect(x, y, size, size), edges}; };
    const int before = -size;
    const int leftX = frame.left() + before;
    const int topY = frame.top() + before;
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

QList<QRect> CanvasOverlay::areas() const
{
    QList<QRect> all;
    const int reach = kHandleSize + 1;
    if (frames.size() <= kFramesApart) {
        // A frame draws only along its edges: a large one need not repaint what lies inside it.
        for (const QRect& frame : frames) {
            const QRect outer = frame.adjusted(-reach, -reach, reach, reach);
            if (frame.width() <= 2 * reach || frame.height() <= 2 * reach) {
                all << outer;
                continue;
            }
            all << QRect(outer.left(), outer.top(), outer.width(), 2 * reach)
                << QRect(outer.left(), outer.bottom() - 2 * reach + 1, outer.width(), 2 * reach)
                << QRect(outer.left(), outer.top(), 2 * reach, outer.height())
                << QRect(outer.right() - 2 * reach + 1, outer.top(), 2 * reach, outer.height());
        }
    } else {
        QRect framed;
        for (const QRect& frame : frames)
            framed |= frame;
        all << framed.adjusted(-reach, -reach, reach, reach);
    }
    if (band)
        all << band->adjusted(-1, -1, 1, 1);
    // A long horizontal and a long vertical guide repaint two strips, not the rectangle around both.
    for (const QLineF& guide : guides)
        all << QRectF(guide.p1(), guide.p2()).normalized().toAlignedRect().adjusted(-1, -1, 2, 2);
    return all;
}

} // namespace zem
