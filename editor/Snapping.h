#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <Qt>

namespace zem {

// Snapping of moved and resized items on the design surface, all in canvas pixels.
struct SnapOptions {
    bool enabled = true;  // false while Alt is held
    double threshold = 6; // pixels
    int grid = 0;         // grid spacing in pixels; 0 = no grid
};

struct SnapOutcome {
    QRectF rect;          // the rectangle after snapping
    QList<QLineF> guides; // guide lines to draw while the snap holds (canvas pixels)
};

// A moved rectangle (or the bounding rectangle of a moved group): per axis, the nearest of its
// left/centre/right (top/middle/bottom) that lies within threshold of a target snaps to it; targets
// are the other rectangles' edges and centres and the window's edges and centre (window = client size).
// With a grid, the rectangle's top-left also snaps to grid points (nearest wins).
SnapOutcome snapMove(const QRectF& rect, const QList<QRectF>& others, const QSizeF& window, const SnapOptions& options);
// A resized rectangle: only the dragged edges (Qt::Edges) move and snap.
SnapOutcome snapResize(const QRectF& rect, Qt::Edges edges, const QList<QRectF>& others, const QSizeF& window,
                       const SnapOptions& options);
// The user's grid spacing in pixels from the editor's settings (0 when absent, off, or invalid).
int designGridPixels();

// The widest grid designGridPixels() accepts ([Design] GridSize in the editor's settings).
inline constexpr int kMaxGridPixels = 500;

} // namespace zem
