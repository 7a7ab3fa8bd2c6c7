#pragma once

#include "editor/ItemKey.h"
#include "editor/SceneDocument.h"
#include "editor/SnapContext.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

namespace zem {

class DesignSurface;

// Dragging an element: from the left press on it until the button is released. While it lasts an
// outline of the element's size follows the pointer, with the frames of the other selected items that
// move with it and the guides of a snap; the elements themselves wait for the drop, which moves them
// all by the same distance in one change.
class ElementMoveGesture {
public:
    // The press on source's element at grab, in twips inside the element. The selection moves along
    // when it holds source.
    ElementMoveGesture(DesignSurface& surface, const SceneDocument& document, ItemKey source, const QPointF& grab);
    ~ElementMoveGesture();
    ElementMoveGesture(const ElementMoveGesture&) = delete;
    ElementMoveGesture& operator=(const ElementMoveGesture&) = delete;

    ItemKey source() const { return m_source; }
    // Where inside the element the pointer grabbed it, twips (GrabX, GrabY).
    QPointF grab() const { return m_grab; }
    const ItemKeys& keys() const { return m_keys; }

    // The pointer at canvasPos (canvas pixels, fractions kept): the outline and frames follow it,
    // snapped unless snap is false.
    void dragTo(const QPointF& canvasPos, bool snap);
    // Whether the pointer is anywhere but where it was pressed.
    bool travelled(const QPointF& canvasPos) const { return canvasPos != m_pressAt; }
    // The moved items' rectangles once the source's top-left corner is at corner (client twips), with
    // the shift the last snap gave.
    SceneDocument::Rects dropAt(const QPointF& corner) const;

private:
    DesignSurface& m_surface;
    ItemKey m_source;
    QPointF m_grab;
    ItemKeys m_keys;
    QPointF m_pressAt;            // canvas pixels
    QRectF m_sourceTwips;         // the source as the drag began
    SceneDocument::Rects m_start; // the moved items, twips
    QList<QRect> m_frames;        // their frames at the start, pixels
    QRectF m_bounds;              // the moved frames' bounding rectangle, pixels
    SnapContext m_snap;
    QPointF m_snapShift; // pixels the last snap added
};

} // namespace zem
