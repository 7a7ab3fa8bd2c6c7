#include "editor/Designmode.h"

#include "editor/DesignSurface.h"
#include "editor/DropPlacement.h"
#include "editor/EditorContext.h"
#include "editor/menuhost.h"
#include "platform/graphics/Twips.h"

#include <QGuiApplication>
#include <QWindow>

#include <QtMath>

namespace zem {

namespace {

DesignElement* elementOf(QWidget* widget, QWidget* surface)
{
    while (widget && widget != surface) {
        if (auto* element = qobject_cast<DesignElement*>(widget))
            return element;
        widget = widget->parentWidget();
    }
    return nullptr;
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
    m_context.NewItemX = X;
    m_context.NewItemY = Y;
    m_menuhost->showMenu(m_menuhost->mnupopup());
}

void Designmode::Form_DragDrop(DesignElement* Source, float X, float Y)
{
    if (!Source)
        return;
    const QPointF corner = dropOnBackground(QPointF(X, Y), QPointF(m_context.GrabX, m_context.GrabY));
    Source->moveTwips(corner.x(), corner.y());
}

void Designmode::elementMouseDown(DesignElement* element, int button, int shift, float x, float y)
{
    switch (element->family()) {
    case Family::objimage:
        return objimage_MouseDown(element->index(), button, shift, x, y);
    case Family::objhimage:
        return objhimage_MouseDown(element->index(), button, shift, x, y);
    case Family::objlimage:
        return objlimage_MouseDown(element->index(), button, shift, x, y);
    case Family::objlabel:
        return objlabel_MouseDown(element->index(), button, shift, x, y);
    }
}

void Designmode::elementMouseUp(DesignElement* element, int button, int shift, float x, float y,
                                const QPointF& globalPos)
{
    // A left release ends a drag, wherever the pointer is; it is no click of its own.
    if (button == 1) {
        if (m_dragSource == element)
            finishDrag(globalPos);
        return;
    }
    switch (element->family()) {
    case Family::objimage:
        return objimage_MouseUp(element->index(), button, shift, x, y);
    case Family::objhimage:
        return objhimage_MouseUp(element->index(), button, shift, x, y);
    case Family::objlimage:
        return objlimage_MouseUp(element->index(), button, shift, x, y);
    case Family::objlabel:
        return objlabel_MouseUp(element->index(), button, shift, x, y);
    }
}

void Designmode::elementMouseMove(DesignElement* element, const QPoint& globalPos)
{
    if (!m_dragSource || m_dragSource != element)
        return;
    const QPoint p = m_surface->mapFromGlobal(globalPos);
    m_outline->move(p.x() - twipsToPixels(m_context.GrabX), p.y() - twipsToPixels(m_context.GrabY));
    if (!m_outline->isVisible()) {
        m_outline->raise();
        m_outline->show();
    }
}

void Designmode::onElementMouseDown(Family which, qint16 index, int button, float x, float y)
{
    if (button != 1)
        return;
    DesignElement* e = element(which, index);
    if (!e)
        return;
    m_context.GrabX = x;
    m_context.GrabY = y;
    m_dragSource = e;
    // The outline takes the element's size; the element itself stays until the drop.
    m_outline->setGeometry(e->geometry());
}

void Designmode::onElementMouseUp(Family which, qint16 index, int button)
{
    if (button != 2)
        return;
    DesignElement* e = element(which, index);
    if (!e)
        return;
    m_context.CurrentKey = e->tag();
    m_context.CurrentIndex = index;
    m_context.CurrentElement = e;
    m_menuhost->showMenu(m_menuhost->oc());
}

void Designmode::onElementDragDrop(Family which, qint16 index, DesignElement* source, float x, float y)
{
    DesignElement* target = element(which, index);
    if (!source || !target)
        return;
    const QPointF corner =
        dropOnElement(target->twipsGeometry().topLeft(), QPointF(x, y), QPointF(m_context.GrabX, m_context.GrabY));
    source->moveTwips(corner.x(), corner.y());
}

void Designmode::finishDrag(const QPointF& globalPos)
{
    QPointer<DesignElement> source = m_dragSource;
    cancelDrag();
    if (!source)
        return;
    // The drop point keeps its fraction of a pixel (a scaled screen); the pixel under it decides
    // what it was dropped on.
    const QPointF exact = m_surface->mapFromGlobal(globalPos);
    const QPoint p(qFloor(exact.x()), qFloor(exact.y()));
    if (!m_surface->rect().contains(p))
        return; // outside the client area: nothing moves
    if (QGuiApplication::topLevelAt(m_surface->mapToGlobal(p)) != windowHandle())
        return; // over another window
    const QPointF twips = exact * kTwipsPerPixel;
    if (DesignElement* target = elementOf(m_surface->childAt(p), m_surface)) {
        const float x = float(twips.x() - target->twipsLeft());
        const float y = float(twips.y() - target->twipsTop());
        switch (target->family()) {
        case Family::objimage:
            return objimage_DragDrop(target->index(), source, x, y);
        case Family::objhimage:
            return objhimage_DragDrop(target->index(), source, x, y);
        case Family::objlimage:
            return objlimage_DragDrop(target->index(), source, x, y);
        case Family::objlabel:
            return objlabel_DragDrop(target->index(), source, x, y);
        }
    }
    Form_DragDrop(source, float(twips.x()), float(twips.y()));
}

void Designmode::cancelDrag()
{
    m_dragSource = nullptr;
    m_outline->hide();
}

void Designmode::objimage_MouseDown(qint16 Index, int Button, int, float X, float Y)
{
    onElementMouseDown(Family::objimage, Index, Button, X, Y);
}
void Designmode::objimage_MouseUp(qint16 Index, int Button, int, float, float)
{
    onElementMouseUp(Family::objimage, Index, Button);
}
void Designmode::objimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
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
void Designmode::objhimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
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
void Designmode::objlimage_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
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
void Designmode::objlabel_DragDrop(qint16 Index, DesignElement* Source, float X, float Y)
{
    onElementDragDrop(Family::objlabel, Index, Source, X, Y);
}

} // namespace zem
