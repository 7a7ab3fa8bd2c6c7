/*
 * Previews the move of one or more items and works out where they end up. The constructor freezes
 * the start state in twips and in pixels, and dragTo measures every pointer position from that
 * state, so rounding doesn't build up over a long drag. Only the canvas's outline and overlay
 * change meanwhile. dropAt reuses the snap shift left by the last dragTo and returns rectangles
 * without writing them; the destructor takes the preview down.
 */
#include "editor/ElementMoveGesture.h"

#include "editor/DesignSurface.h"
#include "platform/graphics/Twips.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"

namespace zem {

namespace {

// Up to this many selected items show their own frames while they are dragged.
constexpr int kFramesMoved = 32;

} // namespace

ElementMoveGesture::ElementMoveGesture(DesignSurface& surface, const SceneDocument& document, ItemKey source,
                                       const QPointF& grab)
    : m_surface(surface), m_source(source), m_grab(grab)
{
    m_keys = document.selection().contains(source) ? document.selection() : ItemKeys{source};
    m_sourceTwips = document.rect(source).value_or(QRectF());
    // The press point in canvas pixels: a source at 1500 twips grabbed 150 twips inside gives
    // (1500 + 150) / 15 = 110.
    m_pressAt = (m_sourceTwips.topLeft() + grab) / kTwipsPerPixel;
    m_start = document.rects(m_keys);
    for (const auto& [key, twips] : std::as_const(m_start)) {
        // An item with no element on the surface gets no frame here, yet it stays in m_start and
        // so still moves at the drop.
        if (const std::optional<DesignSurface::Shown> shown = surface.elementOf(key)) {
            const QRect frame = surface.element(shown->family, shown->index)->geometry();
            m_frames << frame;
            m_bounds |= QRectF(frame);
        }
    }
    m_snap = SnapContext(surface.frames(m_keys), QSizeF(surface.canvas()->size()), designGridPixels());
}

ElementMoveGesture::~ElementMoveGesture()
{
    SceneCanvas* canvas = m_surface.canvas();
    canvas->setDragOutline(std::nullopt);
    CanvasOverlay overlay = canvas->overlay();
    overlay.guides.clear();
    canvas->setOverlay(overlay);
    m_surface.updateOverlay();
}

void ElementMoveGesture::dragTo(const QPointF& canvasPos, bool snap)
{
    const std::optional<DesignSurface::Shown> shown = m_surface.elementOf(m_source);
    const CanvasElement* source = shown ? m_surface.element(shown->family, shown->index) : nullptr;
    if (!source)
        return;
    const QPointF travel = canvasPos - m_pressAt;
    QPointF shift;
    QList<QLineF> guides;
    if (!m_bounds.isNull()) {
        const SnapOutcome snapped = m_snap.moved(m_bounds.translated(travel), snap);
        // Only the correction made by the snap, not the whole distance: a travel of 23 pixels that
        // snaps to 25 gives 2.
        shift = snapped.rect.topLeft() - m_bounds.translated(travel).topLeft();
        guides = snapped.guides;
        m_snapShift = shift;
    }
    SceneCanvas* canvas = m_surface.canvas();
    const QPoint p = (canvasPos + shift).toPoint();
    const QRect at(p.x() - twipsToPixels(m_grab.x()), p.y() - twipsToPixels(m_grab.y()), 0, 0);
    canvas->setDragOutline(QRect(at.topLeft(), source->size()));
    // The frames of a moved selection follow the outline.
    CanvasOverlay overlay = canvas->overlay();
    overlay.guides = guides;
    // The overlay's frames are replaced only while they match the frames taken at the start in
    // number; otherwise they stay as they are.
    if (m_surface.frameKeys().size() == m_frames.size()) {
        const QPoint offset = (travel + shift).toPoint();
        overlay.frames.clear();
        // A large selection moves as one frame around it all, which repaints far less than its items'.
        if (m_frames.size() > kFramesMoved) {
            overlay.frames << m_bounds.toAlignedRect().translated(offset);
        } else {
            for (const QRect& frame : std::as_const(m_frames))
                overlay.frames << frame.translated(offset);
        }
    }
    canvas->setOverlay(overlay);
}

SceneDocument::Rects ElementMoveGesture::dropAt(const QPointF& corner) const
{
    // One distance for all items keeps their spacing. A source that began at 3000 twips, dropped
    // at 3450 with a snap of 2 pixels, gives 3450 + 30 - 3000 = 480.
    const QPointF delta = corner + m_snapShift * kTwipsPerPixel - m_sourceTwips.topLeft();
    SceneDocument::Rects after;
    for (const auto& [key, r] : m_start)
        after.append({key, r.translated(delta)});
    return after;
}

} // namespace zem
