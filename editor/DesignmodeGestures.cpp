// Direct manipulation with the mouse: selecting, moving the selection, resizing by a handle and the
// rubber band. Everything a drag needs is gathered at the press, so that each mouse move only
// shifts rectangles.
#include "editor/Designmode.h"

#include "editor/EditorContext.h"
#include "editor/Snapping.h"
#include "platform/graphics/Twips.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/CanvasMouse.h"
#include "sceneview/SceneCanvas.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Where a resize drag puts the item: only the dragged edges follow the pointer, and the rectangle
// never turns inside out (one pixel at least).
QRectF resizedPixels(const QRectF& start, Qt::Edges edges, const QPointF& travel)
{
    QRectF r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(qMin(start.left() + travel.x(), start.right() - 1));
    // The limit comes from the opposite edge at the press: an item from 10 to 50 whose right edge
    // travels by -60 would end at -10 and is held at 11.
    if (edges & Qt::RightEdge)
        r.setRight(qMax(start.right() + travel.x(), start.left() + 1));
    if (edges & Qt::TopEdge)
        r.setTop(qMin(start.top() + travel.y(), start.bottom() - 1));
    if (edges & Qt::BottomEdge)
        r.setBottom(qMax(start.bottom() + travel.y(), start.top() + 1));
    return r;
}

// The pixels from the press to the pointer, both included.
QRect bandRect(const QPointF& from, const QPointF& to)
{
    return QRect(from.toPoint(), to.toPoint()).normalized();
}

// Keeps the fraction where twipsToPixels rounds: 100 twips become 6.67 pixels. A resize thus adds
// the pointer's travel to the item's real edge, not to a rounded one.
QRectF toPixels(const QRectF& twips)
{
    return QRectF(twips.topLeft() / kTwipsPerPixel, twips.size() / kTwipsPerPixel);
}

} // namespace

// Reads the item's key back from the tag that loadItem wrote as text. A missing element and a tag
// that is no number both give no key.
std::optional<qint32> Designmode::keyOf(Family family, qint16 index) const
{
    const CanvasElement* e = element(family, index);
    if (!e)
        return std::nullopt;
    bool ok = false;
    const qint32 key = e->tag().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return key;
}

// Looks first in m_dropKeys, then among the items of a move in progress. A key found in neither
// stands for itself alone, so the result is never empty.
QList<qint32> Designmode::dropGroup(qint32 key) const
{
    if (m_dropKeys.contains(key))
        return m_dropKeys;
    if (m_gesture.kind == Gesture::Kind::Move) {
        for (const auto& [moved, rect] : m_gesture.start) {
            if (moved == key) {
                QList<qint32> keys;
                for (const auto& [k, r] : m_gesture.start)
                    keys << k;
                return keys;
            }
        }
    }
    return {key};
}

void Designmode::endGesture()
{
    if (m_gesture.kind == Gesture::Kind::None)
        return;
    // Read before the reset below wipes the kind.
    const bool band = m_gesture.kind == Gesture::Kind::Band;
    m_gesture = {};
    CanvasOverlay overlay = m_canvas->overlay();
    overlay.guides.clear();
    if (band)
        overlay.band.reset();
    m_canvas->setOverlay(overlay);
    updateOverlay();
}

// Returns true when the press was used up by changing the selection. A plain press returns false
// even if it selected something, so the caller can go on with it.
bool Designmode::selectOnPress(qint32 key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        // With Shift or Ctrl the key is toggled: taken out if selected, otherwise added at the
        // end.
        QList<qint32> keys = m_selection;
        if (!keys.removeOne(key))
            keys << key;
        setSelectedKeys(keys);
        return true;
    }
    // A press on an item that is already selected keeps the whole selection, so that the group can
    // be moved together.
    if (!m_selection.contains(key))
        setSelectedKeys({key});
    return false;
}

// Gathers what showMovePreview needs for each mouse move. m_dragSource and the context's GrabX and
// GrabY must be set before, because the press point is worked out from them.
void Designmode::prepareMove(qint32 key)
{
    // An item outside the selection moves alone and leaves the selection as it is.
    const QList<qint32> keys = m_selection.contains(key) ? m_selection : QList<qint32>{key};
    m_gesture = {};
    m_gesture.kind = Gesture::Kind::Move;
    const QRectF source = twipsGeometry(m_dragSource.family(), m_dragSource.index());
    // The grab offset is in twips from the source's corner: a left of 300 and a GrabX of 45 put
    // the press at 345 / 15 = 23 pixels.
    m_gesture.pressAt = (source.topLeft() + QPointF(m_context.GrabX, m_context.GrabY)) / kTwipsPerPixel;
    m_gesture.start = shownGeometries(keys);
    for (const auto& [k, twips] : std::as_const(m_gesture.start)) {
        const std::optional<ItemElement> shown = itemElement(k);
        const QRect frame = element(shown->family, shown->index)->geometry();
        m_gesture.frames << frame;
        // The union of all frames is what snaps, so a group keeps its inner spacing.
        m_gesture.bounds |= QRectF(frame);
    }
    m_gesture.others = snapTargets(keys);
    m_gesture.grid = designGridPixels();
}

Designmode::SnapResult Designmode::snapMoved(const QRectF& pixels, const QList<QRectF>& others, bool enabled) const
{
    // The grid is the one stored at the start of the gesture, so m_gesture must be filled before
    // this is called.
    const SnapOutcome snapped =
        snapMove(pixels, others, QSizeF(m_canvas->size()), SnapOptions{enabled, 6, m_gesture.grid});
    return {snapped.rect, snapped.guides};
}

Designmode::SnapResult Designmode::snapResized(const QRectF& pixels, Qt::Edges edges, const QList<QRectF>& others,
                                               bool enabled) const
{
    const SnapOutcome snapped =
        snapResize(pixels, edges, others, QSizeF(m_canvas->size()), SnapOptions{enabled, 6, m_gesture.grid});
    return {snapped.rect, snapped.guides};
}

// Collects the frames of the visible items that are not moving. The moving ones are left out
// because they would otherwise snap to their own old places.
QList<QRectF> Designmode::snapTargets(const QList<qint32>& moving) const
{
    const QSet<qint32> skip(moving.begin(), moving.end());
    QList<QRectF> others;
    others.reserve(m_itemElements.size());
    for (auto it = m_itemElements.cbegin(); it != m_itemElements.cend(); ++it) {
        if (skip.contains(it.key()))
            continue;
        const CanvasElement* e = element(it->family, it->index);
        if (e && e->isVisible())
            others << QRectF(e->geometry());
    }
    return others;
}

void Designmode::showMovePreview(const QPointF& canvasPos, bool snap)
{
    const CanvasElement* source = element(m_dragSource.family(), m_dragSource.index());
    if (!source)
        return;
    const QPointF travel = canvasPos - m_gesture.pressAt;
    QPointF shift;
    QList<QLineF> guides;
    // Without a prepared move, or with no frames in it, the outline follows the pointer unsnapped.
    if (m_gesture.kind == Gesture::Kind::Move && !m_gesture.bounds.isNull()) {
        const SnapResult snapped = snapMoved(m_gesture.bounds.translated(travel), m_gesture.others, snap);
        // Only the part that snapping adds to the travel: bounds at 100 moved by 7 stand at 107,
        // and if they snap to 110 the shift is 3.
        shift = snapped.rect.topLeft() - m_gesture.bounds.translated(travel).topLeft();
        guides = snapped.guides;
        m_gesture.snapShift = shift;
    }
    const QPoint p = (canvasPos + shift).toPoint();
    // Steps back from the pointer to the source's corner by the grab offset, 45 twips being 3
    // pixels. The rectangle has no size because only its corner is used.
    const QRect at(p.x() - twipsToPixels(m_context.GrabX), p.y() - twipsToPixels(m_context.GrabY), 0, 0);
    m_canvas->setDragOutline(QRect(at.topLeft(), source->size()));
    // The frames of a moved selection follow the outline.
    CanvasOverlay overlay = m_canvas->overlay();
    // Assigned even when empty, so that guides from the previous mouse move disappear.
    overlay.guides = guides;
    // The overlay's frames are replaced only if there is one gathered frame for each framed key;
    // otherwise they stay where they are.
    if (m_gesture.kind == Gesture::Kind::Move && m_frameKeys.size() == m_gesture.frames.size()) {
        // Rounded once for all frames and applied to their places at the press, so they keep their
        // distances and no rounding error builds up over a long drag.
        const QPoint offset = (travel + shift).toPoint();
        overlay.frames.clear();
        for (const QRect& frame : std::as_const(m_gesture.frames))
            overlay.frames << frame.translated(offset);
    }
    m_canvas->setOverlay(overlay);
}

void Designmode::showHandleCursor(const QPointF& canvasPos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (const std::optional<QPair<int, Qt::Edges>> handle = m_canvas->overlay().handleAt(canvasPos.toPoint())) {
        const Qt::Edges edges = handle->second;
        // Corners are matched exactly and before single edges, since a corner would also pass the
        // looser test for left or right below.
        if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            shape = Qt::SizeFDiagCursor;
        else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
            shape = Qt::SizeBDiagCursor;
        else if (edges & (Qt::LeftEdge | Qt::RightEdge))
            shape = Qt::SizeHorCursor;
        else
            shape = Qt::SizeVerCursor;
    }
    // The canvas shows the window's pointer wherever its own family pointer is the arrow.
    if (shape == Qt::ArrowCursor) {
        // The pointer is touched only when its shape changes, as this may run on every mouse move.
        if (cursor().shape() != Qt::ArrowCursor)
            unsetCursor();
    } else if (cursor().shape() != shape) {
        setCursor(shape);
    }
}

// Decides what a left press starts: a resize, a rubber band or a change of selection. True means
// the press is used up; false leaves it to the caller, for instance to begin a move.
bool Designmode::gesturePressed(const CanvasMouse& mouse)
{
    if (mouse.button != Qt::LeftButton)
        return false;
    // Drops a gesture left open by an earlier press, so that its band or guides do not stay on the
    // canvas.
    endGesture();
    const QPointF at = canvasPosition(mouse);
    const Qt::KeyboardModifiers modifiers = mouse.modifiers;
    const bool adding = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (!adding) {
        // Handles are tried before elements, so one that lies over another item still resizes its
        // own. With Shift or Ctrl held they are passed over and the press goes to the selection.
        const std::optional<QPair<int, Qt::Edges>> handle = m_canvas->overlay().handleAt(at.toPoint());
        if (handle && handle->first < m_frameKeys.size()) {
            const qint32 key = m_frameKeys[handle->first];
            m_gesture.kind = Gesture::Kind::Resize;
            m_gesture.pressAt = at;
            m_gesture.edges = handle->second;
            m_gesture.start = shownGeometries({key});
            // Equal to the start until the first move, so a click on a handle writes nothing at
            // the release.
            m_gesture.resized = m_gesture.start.front().second;
            m_gesture.others = snapTargets({key});
            m_gesture.grid = designGridPixels();
            return true;
        }
    }
    if (mouse.onBackground()) {
        if (modifiers & Qt::ShiftModifier) {
            m_gesture.kind = Gesture::Kind::Band;
            m_gesture.pressAt = at;
            // Shift alone makes the band replace the selection; with Ctrl as well, the present
            // keys are kept and the band adds to them.
            if (modifiers & Qt::ControlModifier)
                m_gesture.kept = m_selection;
            return true;
        }
        // A plain press on the background clears the selection and moves the window.
        setSelectedKeys({});
        return false;
    }
    const std::optional<qint32> key = keyOf(Family(mouse.family), qint16(mouse.index));
    return key && selectOnPress(*key, modifiers);
}

bool Designmode::gestureMoved(const CanvasMouse& mouse)
{
    if (!(mouse.buttons & Qt::LeftButton))
        return false;
    const QPointF at = canvasPosition(mouse);
    switch (m_gesture.kind) {
    // A move is drawn by showMovePreview, not here.
    case Gesture::Kind::None:
    case Gesture::Kind::Move:
        return false;
    case Gesture::Kind::Band: {
        CanvasOverlay overlay = m_canvas->overlay();
        overlay.band = bandRect(m_gesture.pressAt, at);
        m_canvas->setOverlay(overlay);
        return true;
    }
    case Gesture::Kind::Resize: {
        // Each mouse move is worked out from the rectangle at the press, not from the last one
        // shown, so snapping and rounding do not add up.
        const auto& [key, start] = m_gesture.start.front();
        const QRectF pixels = resizedPixels(toPixels(start), m_gesture.edges, at - m_gesture.pressAt);
        // Holding Alt turns snapping off.
        const SnapResult snapped =
            snapResized(pixels, m_gesture.edges, m_gesture.others, !(mouse.modifiers & Qt::AltModifier));
        // Edges that were not dragged keep their twips exactly.
        const QRectF p = snapped.rect;
        QRectF twips = start;
        if (m_gesture.edges & Qt::LeftEdge)
            twips.setLeft(p.left() * kTwipsPerPixel);
        if (m_gesture.edges & Qt::RightEdge)
            twips.setRight(p.right() * kTwipsPerPixel);
        if (m_gesture.edges & Qt::TopEdge)
            twips.setTop(p.top() * kTwipsPerPixel);
        if (m_gesture.edges & Qt::BottomEdge)
            twips.setBottom(p.bottom() * kTwipsPerPixel);
        m_gesture.resized = twips;
        // Shown live, so that a label wraps as it will; written at the release.
        showItemTwips(key, twips);
        // Must come before the overlay is copied, or putting the copy back with its guides would
        // undo what this call changed.
        updateOverlay();
        CanvasOverlay overlay = m_canvas->overlay();
        overlay.guides = snapped.guides;
        m_canvas->setOverlay(overlay);
        return true;
    }
    }
    return false;
}

bool Designmode::gestureReleased(const CanvasMouse& mouse)
{
    if (mouse.button != Qt::LeftButton)
        return false;
    switch (m_gesture.kind) {
    case Gesture::Kind::None:
    case Gesture::Kind::Move:
        return false;
    case Gesture::Kind::Band: {
        const QRect band = bandRect(m_gesture.pressAt, canvasPosition(mouse));
        QList<qint32> keys = m_gesture.kept;
        for (const CanvasElement* e : m_canvas->elementsIn(band)) {
            if (const std::optional<qint32> key = keyOf(Family(e->family()), qint16(e->index())))
                keys << *key;
        }
        // Clears m_gesture, so the band's rectangle and the kept keys had to be read first.
        endGesture();
        setSelectedKeys(keys);
        return true;
    }
    case Gesture::Kind::Resize: {
        // Copied because endGesture wipes the gesture before the undo step is pushed.
        const QList<QPair<qint32, QRectF>> before = m_gesture.start;
        const QList<QPair<qint32, QRectF>> after{{before.front().first, m_gesture.resized}};
        endGesture();
        // A drag that ends on the rectangle it began with leaves no undo step.
        if (after != before)
            pushGeometries(u"Resize"_s, before, after);
        return true;
    }
    }
    return false;
}

} // namespace zem
