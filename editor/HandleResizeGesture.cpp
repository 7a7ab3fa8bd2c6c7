/*
 * Turns a handle drag into a new rectangle and shows it on the item at once. Each dragTo starts
 * from the original twips, moves the dragged edges in pixels, snaps them and converts them back.
 * The result waits in resized() for the caller, since nothing here writes to the document.
 */
#include "editor/HandleResizeGesture.h"

#include "editor/DesignSurface.h"
#include "platform/graphics/Twips.h"
#include "sceneview/SceneCanvas.h"

namespace zem {

namespace {

// Each dragged edge stops one pixel short of the opposite one. With left at 100 and right at 140,
// dragging the left edge by 60 gives min(160, 139) = 139.
QRectF resizedPixels(const QRectF& start, Qt::Edges edges, const QPointF& travel)
{
    QRectF r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(qMin(start.left() + travel.x(), start.right() - 1));
    if (edges & Qt::RightEdge)
        r.setRight(qMax(start.right() + travel.x(), start.left() + 1));
    if (edges & Qt::TopEdge)
        r.setTop(qMin(start.top() + travel.y(), start.bottom() - 1));
    if (edges & Qt::BottomEdge)
        r.setBottom(qMax(start.bottom() + travel.y(), start.top() + 1));
    return r;
}

QRectF toPixels(const QRectF& twips)
{
    return QRectF(twips.topLeft() / kTwipsPerPixel, twips.size() / kTwipsPerPixel);
}

} // namespace

HandleResizeGesture::HandleResizeGesture(DesignSurface& surface, ItemKey key, const QRectF& startTwips, Qt::Edges edges,
                                         const QPointF& pressAt)
    : m_surface(surface), m_key(key), m_start(startTwips), m_edges(edges), m_pressAt(pressAt),
      m_snap(surface.frames({key}), QSizeF(surface.canvas()->size()), designGridPixels()), m_resized(startTwips)
{
}

// Clears the guides but leaves the item at the size last shown; going back to the start takes
// cancel.
HandleResizeGesture::~HandleResizeGesture()
{
    SceneCanvas* canvas = m_surface.canvas();
    CanvasOverlay overlay = canvas->overlay();
    overlay.guides.clear();
    canvas->setOverlay(overlay);
    m_surface.updateOverlay();
}

void HandleResizeGesture::dragTo(const QPointF& canvasPos, bool snap)
{
    const QRectF pixels = resizedPixels(toPixels(m_start), m_edges, canvasPos - m_pressAt);
    const SnapOutcome snapped = m_snap.resized(pixels, m_edges, snap);
    const QRectF p = snapped.rect;
    QRectF twips = m_start;
    // Setting one edge of a QRectF leaves the opposite edge where it is and changes the size. A
    // right edge snapped to pixel 200 becomes 3000 twips.
    if (m_edges & Qt::LeftEdge)
        twips.setLeft(p.left() * kTwipsPerPixel);
    if (m_edges & Qt::RightEdge)
        twips.setRight(p.right() * kTwipsPerPixel);
    if (m_edges & Qt::TopEdge)
        twips.setTop(p.top() * kTwipsPerPixel);
    if (m_edges & Qt::BottomEdge)
        twips.setBottom(p.bottom() * kTwipsPerPixel);
    m_resized = twips;
    m_surface.showItemTwips(m_key, twips);
    m_surface.updateOverlay();
    // Read after updateOverlay, so the guides are added to the overlay as that call left it.
    CanvasOverlay overlay = m_surface.canvas()->overlay();
    overlay.guides = snapped.guides;
    m_surface.canvas()->setOverlay(overlay);
}

void HandleResizeGesture::cancel()
{
    m_surface.showItemTwips(m_key, m_start);
    m_resized = m_start;
}

} // namespace zem
