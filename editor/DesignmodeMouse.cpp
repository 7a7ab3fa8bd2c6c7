// The design window's mouse: the handlers of the background and of the element families, and the
// gestures they start. Everything a drag needs is gathered at the press, so that each mouse move only
// shifts rectangles; the release ends in one change of the document.
#include "editor/Designmode.h"

#include "editor/DesignSurface.h"
#include "editor/DropPlacement.h"
#include "editor/EditCommands.h"
#include "editor/EditorContext.h"
#include "editor/ElementMoveGesture.h"
#include "editor/HandleResizeGesture.h"
#include "editor/RubberBandGesture.h"
#include "editor/SceneDocument.h"
#include "editor/WindowMover.h"
#include "editor/menuhost.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/Twips.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/CanvasMouse.h"
#include "sceneview/SceneCanvas.h"

#include <QGuiApplication>
#include <QWindow>

#include <QtMath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Mouse buttons and modifier keys as the handlers take them: 1 left, 2 right, 4 middle;
// shift 1, control 2, alt 4.
int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

// The handlers of each family, in the order of Family.
using MouseHandler = void (Designmode::*)(qint16, int, int, float, float);
using DropHandler = void (Designmode::*)(qint16, ItemKey, float, float);
constexpr MouseHandler kMouseDown[4] = {&Designmode::objimage_MouseDown, &Designmode::objhimage_MouseDown,
                                        &Designmode::objlimage_MouseDown, &Designmode::objlabel_MouseDown};
constexpr MouseHandler kMouseUp[4] = {&Designmode::objimage_MouseUp, &Designmode::objhimage_MouseUp,
                                      &Designmode::objlimage_MouseUp, &Designmode::objlabel_MouseUp};
constexpr DropHandler kDragDrop[4] = {&Designmode::objimage_DragDrop, &Designmode::objhimage_DragDrop,
                                      &Designmode::objlimage_DragDrop, &Designmode::objlabel_DragDrop};

// Where a canvas mouse event is, in canvas pixels. The event's own position keeps its fraction of a
// pixel (a scaled screen); its global one may have lost it on the way.
QPointF canvasPosition(const SceneCanvas& canvas, const CanvasMouse& mouse)
{
    if (mouse.onBackground())
        return mouse.position;
    return mouse.position + QPointF(canvas.elementById(mouse.elementId)->pos());
}

// A mouse event on an element, in twips relative to the element's place in twips, which its pixels
// only show rounded.
QPointF twipsInElement(const DesignSurface& surface, const CanvasMouse& mouse)
{
    return canvasPosition(*surface.canvas(), mouse) * kTwipsPerPixel -
           surface.twipsGeometry(Family(mouse.family), qint16(mouse.index)).topLeft();
}

// The border's sizing pointer is not the canvas's; a selection handle shows the edges it drags.
void showHandleCursor(QWidget* window, const CanvasOverlay& overlay, const QPointF& canvasPos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (const std::optional<QPair<int, Qt::Edges>> handle = overlay.handleAt(canvasPos.toPoint())) {
        const Qt::Edges edges = handle->second;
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
        if (window->cursor().shape() != Qt::ArrowCursor)
            window->unsetCursor();
    } else if (window->cursor().shape() != shape) {
        window->setCursor(shape);
    }
}

} // namespace

void Designmode::Form_MouseDown(int Button, int, float, float)
{
    if (Button != 1)
        return;
    m_mover->startMove();
}

void Designmode::Form_MouseUp(int Button, int, float X, float Y)
{
    if (Button != 2)
        return;
    m_context.NewItemX = X;
    m_context.NewItemY = Y;
    m_menuhost->showMenu(m_menuhost->mnupopup());
}

void Designmode::Form_DragDrop(ItemKey Source, float X, float Y)
{
    const QPointF grab = m_move && m_move->source() == Source ? m_move->grab() : QPointF();
    dropMove(Source, dropOnBackground(QPointF(X, Y), grab));
}

void Designmode::canvasPressed(const CanvasMouse& mouse)
{
    // The second press of a double-click is a press like the first (it may start a drag); the
    // default action assistive technology asks for holds no button and does nothing here.
    if (mouse.buttons == Qt::NoButton)
        return;
    if (gesturePressed(mouse))
        return;
    const int button = buttonCode(mouse.button);
    const int shift = shiftCode(mouse.modifiers);
    if (mouse.onBackground()) {
        const QPointF t = mouse.position * kTwipsPerPixel;
        m_mover->pressed(mouse.globalPosition.toPoint());
        Form_MouseDown(button, shift, float(t.x()), float(t.y()));
        return;
    }
    const QPointF t = twipsInElement(*m_surface, mouse);
    (this->*kMouseDown[mouse.family])(qint16(mouse.index), button, shift, float(t.x()), float(t.y()));
}

void Designmode::canvasMoved(const CanvasMouse& mouse)
{
    if (mouse.buttons == Qt::NoButton)
        showHandleCursor(this, m_canvas->overlay(), canvasPosition(*m_canvas, mouse));
    if (gestureMoved(mouse))
        return;
    if (mouse.onBackground()) {
        m_mover->dragged(mouse.globalPosition.toPoint());
        return;
    }
    if (!m_move || m_surface->keyOf(Family(mouse.family), qint16(mouse.index)) != m_move->source())
        return;
    // An outline of the element's size follows the pointer; the element itself waits for the drop.
    m_move->dragTo(canvasPosition(*m_canvas, mouse), !(mouse.modifiers & Qt::AltModifier));
}

void Designmode::canvasReleased(const CanvasMouse& mouse)
{
    if (gestureReleased(mouse))
        return;
    const int button = buttonCode(mouse.button);
    const int shift = shiftCode(mouse.modifiers);
    if (mouse.onBackground()) {
        const QPointF t = mouse.position * kTwipsPerPixel;
        m_mover->released();
        Form_MouseUp(button, shift, float(t.x()), float(t.y()));
        return;
    }
    // A left release ends a drag, wherever the pointer is; it is no click of its own.
    if (button == 1) {
        if (m_move && m_surface->keyOf(Family(mouse.family), qint16(mouse.index)) == m_move->source())
            finishDrag(canvasPosition(*m_canvas, mouse));
        return;
    }
    const QPointF t = twipsInElement(*m_surface, mouse);
    (this->*kMouseUp[mouse.family])(qint16(mouse.index), button, shift, float(t.x()), float(t.y()));
}

void Designmode::onElementMouseDown(Family which, qint16 index, int button, float x, float y)
{
    if (button != 1)
        return;
    const std::optional<ItemKey> key = m_surface->keyOf(which, index);
    if (!key)
        return;
    m_move = std::make_unique<ElementMoveGesture>(*m_surface, *m_document, *key, QPointF(x, y));
}

void Designmode::onElementMouseUp(Family which, qint16 index, int button)
{
    if (button != 2)
        return;
    const std::optional<ItemKey> key = m_surface->keyOf(which, index);
    if (!key)
        return;
    m_context.CurrentKey.emplace(key->value());
    m_menuhost->showMenu(m_menuhost->oc());
}

void Designmode::onElementDragDrop(Family which, qint16 index, ItemKey source, float x, float y)
{
    if (!m_surface->element(which, index))
        return;
    const QPointF grab = m_move && m_move->source() == source ? m_move->grab() : QPointF();
    dropMove(source, dropOnElement(m_surface->twipsGeometry(which, index).topLeft(), QPointF(x, y), grab));
}

void Designmode::dropMove(ItemKey source, const QPointF& corner)
{
    if (!m_document->item(source))
        return;
    // The drop moves what the press picked up, with the shift the last snap gave it.
    SceneDocument::Rects after;
    if (m_move && m_move->source() == source) {
        after = m_move->dropAt(corner);
    } else {
        QRectF moved = *m_document->rect(source);
        moved.moveTo(corner);
        after = {{source, moved}};
    }
    if (const Result<void> done = m_commands->setRects(u"Move"_s, after); !done)
        MessageBox::show(this, done.text());
}

void Designmode::finishDrag(const QPointF& canvasPos)
{
    // The gesture stays until the drop has been handled: the drop handlers take its grab and group.
    const ItemKey source = m_move->source();
    if (!m_move->travelled(canvasPos)) {
        // A click on one item of a larger selection picks that item alone.
        const ItemKeys& selection = m_document->selection();
        if (selection.size() > 1 && selection.contains(source))
            m_document->setSelection({source});
        m_move.reset();
        return;
    }
    // The pixel under the drop point decides what it was dropped on.
    const QPoint p(qFloor(canvasPos.x()), qFloor(canvasPos.y()));
    const bool inside = m_canvas->rect().contains(p); // outside the client area: nothing moves
    const bool onThis = inside && QGuiApplication::topLevelAt(m_canvas->mapToGlobal(p)) == windowHandle();
    const QPointF twips = canvasPos * kTwipsPerPixel;
    if (onThis) {
        if (const CanvasElement* target = m_canvas->elementAt(p)) {
            const Family family = Family(target->family());
            const qint16 index = qint16(target->index());
            const QPointF corner = m_surface->twipsGeometry(family, index).topLeft();
            (this->*kDragDrop[int(family)])(index, source, float(twips.x() - corner.x()),
                                            float(twips.y() - corner.y()));
        } else {
            Form_DragDrop(source, float(twips.x()), float(twips.y()));
        }
    }
    m_move.reset();
}

void Designmode::cancelGestures()
{
    m_move.reset();
    if (m_resize)
        m_resize->cancel();
    m_resize.reset();
    m_band.reset();
}

bool Designmode::gesturePressed(const CanvasMouse& mouse)
{
    if (mouse.button != Qt::LeftButton)
        return false;
    cancelGestures();
    const QPointF at = canvasPosition(*m_canvas, mouse);
    const Qt::KeyboardModifiers modifiers = mouse.modifiers;
    const bool adding = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    if (!adding) {
        const std::optional<QPair<int, Qt::Edges>> handle = m_canvas->overlay().handleAt(at.toPoint());
        if (handle && handle->first < m_surface->frameKeys().size()) {
            const ItemKey key = m_surface->frameKeys()[handle->first];
            m_resize =
                std::make_unique<HandleResizeGesture>(*m_surface, key, *m_document->rect(key), handle->second, at);
            return true;
        }
    }
    if (mouse.onBackground()) {
        if (modifiers & Qt::ShiftModifier) {
            m_band = std::make_unique<RubberBandGesture>(
                *m_surface, at, modifiers & Qt::ControlModifier ? m_document->selection() : ItemKeys());
            return true;
        }
        // A plain press on the background clears the selection and moves the window.
        m_document->setSelection({});
        return false;
    }
    const std::optional<ItemKey> key = m_surface->keyOf(Family(mouse.family), qint16(mouse.index));
    if (!key)
        return false;
    // Shift or Ctrl toggles the item in the selection; a plain press selects it unless it is selected.
    if (adding) {
        ItemKeys keys = m_document->selection();
        if (!keys.removeOne(*key))
            keys << *key;
        m_document->setSelection(keys);
        return true;
    }
    if (!m_document->selection().contains(*key))
        m_document->setSelection({*key});
    return false;
}

bool Designmode::gestureMoved(const CanvasMouse& mouse)
{
    if (!(mouse.buttons & Qt::LeftButton))
        return false;
    const QPointF at = canvasPosition(*m_canvas, mouse);
    if (m_band) {
        m_band->dragTo(at);
        return true;
    }
    if (m_resize) {
        m_resize->dragTo(at, !(mouse.modifiers & Qt::AltModifier));
        return true;
    }
    return false;
}

bool Designmode::gestureReleased(const CanvasMouse& mouse)
{
    if (mouse.button != Qt::LeftButton)
        return false;
    if (m_band) {
        const ItemKeys keys = m_band->release(canvasPosition(*m_canvas, mouse));
        m_band.reset();
        m_document->setSelection(keys);
        return true;
    }
    if (m_resize) {
        const ItemKey key = m_resize->key();
        const QRectF resized = m_resize->resized();
        const bool changed = resized != m_resize->start();
        m_resize.reset();
        if (changed) {
            if (const Result<void> done = m_commands->setRects(u"Resize"_s, {{key, resized}}); !done) {
                m_surface->showItemTwips(key, *m_document->rect(key));
                MessageBox::show(this, done.text());
            }
        }
        return true;
    }
    return false;
}

void Designmode::objimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objimage, Index, Button, X, Y);
}
void Designmode::objimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objimage, Index, Button);
}
void Designmode::objimage_DragDrop(qint16 Index, ItemKey Source, float X, float Y)
{
    onElementDragDrop(Family::objimage, Index, Source, X, Y);
}
void Designmode::objhimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objhimage, Index, Button, X, Y);
}
void Designmode::objhimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objhimage, Index, Button);
}
void Designmode::objhimage_DragDrop(qint16 Index, ItemKey Source, float X, float Y)
{
    onElementDragDrop(Family::objhimage, Index, Source, X, Y);
}
void Designmode::objlimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objlimage, Index, Button, X, Y);
}
void Designmode::objlimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objlimage, Index, Button);
}
void Designmode::objlimage_DragDrop(qint16 Index, ItemKey Source, float X, float Y)
{
    onElementDragDrop(Family::objlimage, Index, Source, X, Y);
}
void Designmode::objlabel_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objlabel, Index, Button, X, Y);
}
void Designmode::objlabel_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objlabel, Index, Button);
}
void Designmode::objlabel_DragDrop(qint16 Index, ItemKey Source, float X, float Y)
{
    onElementDragDrop(Family::objlabel, Index, Source, X, Y);
}

} // namespace zem
