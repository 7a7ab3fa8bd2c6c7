#pragma once

#include "editor/ItemKey.h"
#include "editor/SnapContext.h"

#include <QPointF>
#include <QRectF>
#include <Qt>

namespace zem {

class DesignSurface;

// Resizing an item by a handle of its selection frame: only the dragged edges follow the pointer, the
// rectangle never turns inside out (one pixel at least), and edges that were not dragged keep their
// twips exactly. The item shows its size live, so that a label wraps as it will; the document takes
// it at the release.
class HandleResizeGesture {
public:
    HandleResizeGesture(DesignSurface& surface, ItemKey key, const QRectF& startTwips, Qt::Edges edges,
                        const QPointF& pressAt);
    ~HandleResizeGesture();
    HandleResizeGesture(const HandleResizeGesture&) = delete;
    HandleResizeGesture& operator=(const HandleResizeGesture&) = delete;

    ItemKey key() const { return m_key; }
    QRectF start() const { return m_start; }
    // The item now, twips.
    QRectF resized() const { return m_resized; }

    void dragTo(const QPointF& canvasPos, bool snap);
    // Called off: the item shows where it was.
    void cancel();

private:
    DesignSurface& m_surface;
    ItemKey m_key;
    QRectF m_start;
    Qt::Edges m_edges;
    QPointF m_pressAt; // canvas pixels
    SnapContext m_snap;
    QRectF m_resized;
};

} // namespace zem
