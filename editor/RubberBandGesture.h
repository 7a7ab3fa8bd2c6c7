#pragma once

#include "editor/ItemKey.h"

#include <QPointF>
#include <QRect>

namespace zem {

class DesignSurface;

// Selecting with a rubber band: Shift and a press on the background start it, the band follows the
// pointer, and the release selects every item it touches, besides those kept (Ctrl held as well).
class RubberBandGesture {
public:
    RubberBandGesture(DesignSurface& surface, const QPointF& pressAt, ItemKeys kept);
    ~RubberBandGesture();
    RubberBandGesture(const RubberBandGesture&) = delete;
    RubberBandGesture& operator=(const RubberBandGesture&) = delete;

    void dragTo(const QPointF& canvasPos);
    // The selection the band makes, released at canvasPos.
    ItemKeys release(const QPointF& canvasPos) const;

private:
    // The pixels from the press to the pointer, both included.
    QRect band(const QPointF& to) const;

    DesignSurface& m_surface;
    QPointF m_pressAt;
    ItemKeys m_kept;
};

} // namespace zem
