/*
 * Turns mouse events on the design canvas into moves, menus and drops. canvasPressed, canvasMoved
 * and canvasReleased offer each event to the gesture code first; what that declines goes to the
 * Form_ handlers for the background, or through a switch on the family to the element handlers,
 * which all end in the shared onElement methods. A left press on an element stores the grab offset
 * and m_dragSource, later moves preview the drag, and the release runs finishDrag, which finds the
 * target and ends in dropMove. Events arrive in pixels, while the handlers take twips, counted
 * from the element's own corner when there is one.
 */
#include "editor/Designmode.h"

#include "editor/DropPlacement.h"
#include "editor/EditorContext.h"
#include "editor/menuhost.h"
#include "platform/graphics/Twips.h"
#include "sceneview/CanvasElement.h"
#include "sceneview/CanvasMouse.h"
#include "sceneview/SceneCanvas.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QWindow>

#include <QtMath>

namespace zem {

namespace {

// Mouse buttons and modifier keys as the handlers take them: 1 left, 2 right, 4 middle;
// shift 1, control 2, alt 4.
int buttonCode(Qt::MouseButton button)
{
    // Other buttons give 0, which none of the handlers tests for, so their presses and releases
    // open no menu and start no drag.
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
    // The bits add up: shift with alt gives 1 | 4 = 5.
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace

void Designmode::Form_MouseDown(int Button, int, float, float)
{
    if (Button != 1)
        return;
    m_mover.startMove();
}

void Designmode::Form_MouseUp(int Button, int, float X, float Y)
{
    if (Button != 2)
        return;
    // Stored before the menu opens, so that its actions find the place of this click, in twips,
    // already set.
    m_context.NewItemX = X;
    m_context.NewItemY = Y;
    m_menuhost->showMenu(m_menuhost->mnupopup());
}

void Designmode::Form_DragDrop(const ElementRef& Source, float X, float Y)
{
    if (!Source)
        return;
    // GrabX and GrabY were set by the press, in twips from the dragged element's corner, so both
    // points are in the same unit. The result is the new corner that dropMove expects.
    dropMove(Source, dropOnBackground(QPointF(X, Y), QPointF(m_context.GrabX, m_context.GrabY)));
}

QPointF Designmode::canvasPosition(const CanvasMouse& mouse) const
{
    // The event's own position keeps its fraction of a pixel (a scaled screen); its global one may
    // have lost it on the way.
    if (mouse.onBackground())
        return mouse.position;
    // An event on an element counts from that element's corner, so its place on the canvas is
    // added. The id must still name an element here, as the pointer is used at once.
    return mouse.position + QPointF(m_canvas->elementById(mouse.elementId)->pos());
}

// With 15 twips to a pixel, say, a press at canvas pixel 100 on an element whose left is 1004
// twips gives 1500 - 1004 = 496. Going by the element's pixel position instead would carry its
// rounding into the grab offset.
QPointF Designmode::twipsInElement(const CanvasMouse& mouse) const
{
    // Relative to the element's place in twips, which its pixels only show rounded.
    return canvasPosition(mouse) * kTwipsPerPixel - twipsGeometry(Family(mouse.family), qint16(mouse.index)).topLeft();
}

void Designmode::canvasPressed(const CanvasMouse& mouse)
{
    // The second press of a double-click is a press like the first (it may start a drag); the
    // default action assistive technology asks for holds no button and does nothing here.
    if (mouse.buttons == Qt::NoButton)
        return;
    // True means the gesture took the press, and then neither the mover nor a handler may see it.
    if (gesturePressed(mouse))
        return;
    const int button = buttonCode(mouse.button);
    const int shift = shiftCode(mouse.modifiers);
    if (mouse.onBackground()) {
        const QPointF t = mouse.position * kTwipsPerPixel;
        // The mover needs the press point before Form_MouseDown, which calls startMove on a left
        // press.
        m_mover.pressed(mouse.globalPosition.toPoint());
        Form_MouseDown(button, shift, float(t.x()), float(t.y()));
        return;
    }
    const QPointF t = twipsInElement(mouse);
    elementMouseDown(Family(mouse.family), qint16(mouse.index), button, shift, float(t.x()), float(t.y()));
}

void Designmode::canvasMoved(const CanvasMouse& mouse)
{
    // The border's sizing pointer is not the canvas's; a selection handle shows the edges it drags.
    if (mouse.buttons == Qt::NoButton)
        showHandleCursor(canvasPosition(mouse));
    if (gestureMoved(mouse))
        return;
    if (mouse.onBackground()) {
        m_mover.dragged(mouse.globalPosition.toPoint());
        return;
    }
    // Without a left press there is no source, and a move reported for another element than the
    // pressed one must not drive the preview.
    if (!m_dragSource || m_dragSource != elementRef(Family(mouse.family), qint16(mouse.index)))
        return;
    // An outline of the element's size follows the pointer; the element itself waits for the drop.
    showMovePreview(canvasPosition(mouse), !(mouse.modifiers & Qt::AltModifier));
}

void Designmode::canvasReleased(const CanvasMouse& mouse)
{
    if (gestureReleased(mouse))
        return;
    const int button = buttonCode(mouse.button);
    const int shift = shiftCode(mouse.modifiers);
    if (mouse.onBackground()) {
        const QPointF t = mouse.position * kTwipsPerPixel;
        // Released ahead of Form_MouseUp, which opens a menu on a right click; the mover is then
        // done with the press.
        m_mover.released();
        Form_MouseUp(button, shift, float(t.x()), float(t.y()));
        return;
    }
    const Family family = Family(mouse.family);
    const qint16 index = qint16(mouse.index);
    // A left release ends a drag, wherever the pointer is; it is no click of its own.
    if (button == 1) {
        // finishDrag empties m_dragSource, so a further left release finds no match and drops
        // nothing.
        if (m_dragSource && m_dragSource == elementRef(family, index))
            finishDrag(canvasPosition(mouse));
        return;
    }
    const QPointF t = twipsInElement(mouse);
    elementMouseUp(family, index, button, shift, float(t.x()), float(t.y()));
}

// The family comes from a cast integer; a value outside the four matches no case and nothing
// happens.
void Designmode::elementMouseDown(Family family, qint16 index, int button, int shift, float x, float y)
{
    switch (family) {
    case Family::objimage:
        return objimage_MouseDown(index, button, shift, x, y);
    case Family::objhimage:
        return objhimage_MouseDown(index, button, shift, x, y);
    case Family::objlimage:
        return objlimage_MouseDown(index, button, shift, x, y);
    case Family::objlabel:
        return objlabel_MouseDown(index, button, shift, x, y);
    }
}

void Designmode::elementMouseUp(Family family, qint16 index, int button, int shift, float x, float y)
{
    switch (family) {
    case Family::objimage:
        return objimage_MouseUp(index, button, shift, x, y);
    case Family::objhimage:
        return objhimage_MouseUp(index, button, shift, x, y);
    case Family::objlimage:
        return objlimage_MouseUp(index, button, shift, x, y);
    case Family::objlabel:
        return objlabel_MouseUp(index, button, shift, x, y);
    }
}

void Designmode::elementDragDrop(Family family, qint16 index, const ElementRef& source, float x, float y)
{
    switch (family) {
    case Family::objimage:
        return objimage_DragDrop(index, source, x, y);
    case Family::objhimage:
        return objhimage_DragDrop(index, source, x, y);
    case Family::objlimage:
        return objlimage_DragDrop(index, source, x, y);
    case Family::objlabel:
        return objlabel_DragDrop(index, source, x, y);
    }
}

void Designmode::onElementMouseDown(Family which, qint16 index, int button, float x, float y)
{
    // Only the left button picks up an element. A right press leaves the grab offset and the drag
    // source as they are, and its menu waits for the release.
    if (button != 1 || !element(which, index))
        return;
    m_context.GrabX = x;
    m_context.GrabY = y;
    m_dragSource = elementRef(which, index);
    // An element without a Key can still be dragged, but no group move is prepared for it;
    // dropMove has its own branch for that case.
    if (const std::optional<qint32> key = keyOf(which, index))
        prepareMove(*key);
}

void Designmode::onElementMouseUp(Family which, qint16 index, int button)
{
    if (button != 2)
        return;
    const CanvasElement* e = element(which, index);
    if (!e)
        return;
    // The menu's actions take their item from the context, so all three fields must be set before
    // it is shown.
    m_context.CurrentKey = e->tag();
    m_context.CurrentIndex = index;
    m_context.CurrentElement = elementRef(which, index);
    m_menuhost->showMenu(m_menuhost->oc());
}

void Designmode::onElementDragDrop(Family which, qint16 index, const ElementRef& source, float x, float y)
{
    if (!source || !element(which, index))
        return;
    // The drop point counts from the target's corner, so that corner is passed along to place it
    // on the surface.
    dropMove(source, dropOnElement(twipsGeometry(which, index).topLeft(), QPointF(x, y),
                                   QPointF(m_context.GrabX, m_context.GrabY)));
}

void Designmode::finishDrag(const QPointF& canvasPos)
{
    // The source, the keys and the snap shift are copied before cancelDrag, which empties
    // m_dragSource and ends the gesture. Reading them afterwards would lose the drop.
    const ElementRef source = m_dragSource;
    // The drop moves what the press picked up, with the shift the last snap gave it.
    const bool travelled = m_gesture.kind != Gesture::Kind::Move || canvasPos != m_gesture.pressAt;
    QList<qint32> moved;
    for (const auto& [key, rect] : std::as_const(m_gesture.start))
        moved << key;
    // The snap shift is in pixels, while dropMove adds it to a corner in twips.
    const QPointF shift = m_gesture.snapShift * kTwipsPerPixel;
    cancelDrag();
    if (!source)
        return;
    // This is reached only by a Move gesture released exactly where it was pressed. It changes the
    // selection at most and writes nothing.
    if (!travelled) {
        // A click on one item of a larger selection picks that item alone.
        if (const std::optional<qint32> key = keyOf(source.family(), source.index());
            key && m_selection.size() > 1 && m_selection.contains(*key))
            setSelectedKeys({*key});
        return;
    }
    // Kept in members because the drop travels through handlers whose parameters do not carry
    // them. The guard clears both on each return below, so the next drop does not inherit them.
    m_dropKeys = moved;
    m_dropShift = shift;
    const auto dropped = qScopeGuard([this] {
        m_dropKeys.clear();
        m_dropShift = {};
    });
    // The pixel under the drop point decides what it was dropped on.
    const QPoint p(qFloor(canvasPos.x()), qFloor(canvasPos.y()));
    // Flooring matters at the edge: -0.3 becomes -1 and is outside, where cutting off the fraction
    // would give 0 and count as inside.
    if (!m_canvas->rect().contains(p))
        return; // outside the client area: nothing moves
    // topLevelAt gives null where the application has no window, which also fails the comparison.
    if (QGuiApplication::topLevelAt(m_canvas->mapToGlobal(p)) != windowHandle())
        return; // over another window
    const QPointF twips = canvasPos * kTwipsPerPixel;
    if (const CanvasElement* target = m_canvas->elementAt(p)) {
        const Family family = Family(target->family());
        const qint16 index = qint16(target->index());
        const QPointF corner = twipsGeometry(family, index).topLeft();
        // The handlers want the point within the target: 1500 twips on a target whose left is 1200
        // becomes 300.
        return elementDragDrop(family, index, source, float(twips.x() - corner.x()), float(twips.y() - corner.y()));
    }
    Form_DragDrop(source, float(twips.x()), float(twips.y()));
}

void Designmode::cancelDrag()
{
    // With no source, canvasMoved and canvasReleased ignore the rest of the drag.
    m_dragSource = {};
    m_canvas->setDragOutline(std::nullopt);
    endGesture();
}

// The twelve handlers from here on differ only in the Family they pass on. Those for press and
// release drop the shift code, so modifier keys change nothing in them.
void Designmode::objimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objimage, Index, Button, X, Y);
}
void Designmode::objimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objimage, Index, Button);
}
void Designmode::objimage_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y)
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
void Designmode::objhimage_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y)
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
void Designmode::objlimage_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y)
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
void Designmode::objlabel_DragDrop(qint16 Index, const ElementRef& Source, float X, float Y)
{
    onElementDragDrop(Family::objlabel, Index, Source, X, Y);
}

} // namespace zem
