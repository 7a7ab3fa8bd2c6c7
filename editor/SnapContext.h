#pragma once

#include "editor/Snapping.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

namespace zem {

// What a drag snaps to, gathered once at the press so that each mouse move only shifts rectangles:
// the other items' frames and the window (canvas pixels), and the grid. Alt held lets go of it all.
class SnapContext {
public:
    SnapContext() = default;
    SnapContext(QList<QRectF> others, const QSizeF& window, int grid);

    SnapOutcome moved(const QRectF& pixels, bool enabled) const;
    SnapOutcome resized(const QRectF& pixels, Qt::Edges edges, bool enabled) const;

private:
    // The targets with an edge or centre within reach of one of rect's on either axis: the only ones a
    // snap, or a guide after it, can involve.
    QList<QRectF> withinReach(const QRectF& rect) const;
    double reach() const;

    QList<QRectF> m_others;
    QSizeF m_window;
    int m_grid = 0;
};

} // namespace zem
