/*
 * Turns a drag over the canvas into a rectangle and a list of item keys. Each move replaces the
 * band in the canvas overlay, the release only computes the keys, and the destructor takes the
 * band away, so the surface must outlive the gesture.
 */
#include "editor/RubberBandGesture.h"

#include "editor/DesignSurface.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/SceneCanvas.h"

namespace zem {

RubberBandGesture::RubberBandGesture(DesignSurface& surface, const QPointF& pressAt, ItemKeys kept)
    : m_surface(surface), m_pressAt(pressAt), m_kept(std::move(kept))
{
}

RubberBandGesture::~RubberBandGesture()
{
    CanvasOverlay overlay = m_surface.canvas()->overlay();
    overlay.band.reset();
    m_surface.canvas()->setOverlay(overlay);
}

QRect RubberBandGesture::band(const QPointF& to) const
{
    return QRect(m_pressAt.toPoint(), to.toPoint()).normalized();
}

void RubberBandGesture::dragTo(const QPointF& canvasPos)
{
    // The overlay is read, altered and set back whole, which keeps its other contents.
    CanvasOverlay overlay = m_surface.canvas()->overlay();
    overlay.band = band(canvasPos);
    m_surface.canvas()->setOverlay(overlay);
}

ItemKeys RubberBandGesture::release(const QPointF& canvasPos) const
{
    // Kept keys come first; one that is also under the band is appended again.
    ItemKeys keys = m_kept;
    for (const CanvasElement* e : m_surface.canvas()->elementsIn(band(canvasPos))) {
        if (const std::optional<ItemKey> key = m_surface.keyOf(Family(e->family()), qint16(e->index())))
            keys << *key;
    }
    return keys;
}

} // namespace zem
