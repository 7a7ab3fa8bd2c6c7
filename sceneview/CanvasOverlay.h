#pragma once

#include <QLineF>
#include <QList>
#include <QRect>
#include <Qt>

#include <optional>

namespace zem {

// What a canvas draws above its elements while an editor works on them: selection frames, each
// with eight handles at its corners and edge midpoints, a rubber band and snap guides.
struct CanvasOverlay {
    QList<QRect> frames;
    std::optional<QRect> band;
    QList<QLineF> guides;

    bool isEmpty() const { return frames.isEmpty() && !band && guides.isEmpty(); }
    // Everything drawn lies within this rectangle.
    QRect bounds() const;
    bool operator==(const CanvasOverlay&) const = default;

    // Handles are squares of this many pixels just outside the frame's corners and edge midpoints.
    static constexpr int kHandleSize = 7;
    // A frame's handle rectangles with the edges each one drags: corners first, then edge midpoints.
    struct Handle {
        QRect rect;
        Qt::Edges edges;
    };
    static QList<Handle> handles(const QRect& frame);
    // The edges of the handle of any frame at a point, topmost (last) frame first; none when the
    // point is on no handle.
    std::optional<QPair<int, Qt::Edges>> handleAt(const QPoint& point) const;
};

} // namespace zem
