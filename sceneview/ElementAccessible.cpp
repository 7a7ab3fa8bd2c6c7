/*
 * Answers assistive technology about one canvas element by looking it up by id on each call and
 * holding no pointer to it. When the canvas or the id is gone, the lookup gives null and the
 * answers fall back to empty values. A press goes the other way, back through the canvas's
 * activateElement.
 */
#include "sceneview/ElementAccessible.h"

#include "sceneview/SceneCanvas.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace zem {

ElementAccessible::ElementAccessible(SceneCanvas* canvas, int elementId) : m_canvas(canvas), m_elementId(elementId) {}

const CanvasElement* ElementAccessible::element() const
{
    return m_canvas ? m_canvas->elementById(m_elementId) : nullptr;
}

bool ElementAccessible::isValid() const
{
    // A removed element stays in the canvas's list, so finding it does not yet mean it is there
    // for the user.
    const CanvasElement* e = element();
    return e && !e->isRemoved();
}

QWindow* ElementAccessible::window() const
{
    return m_canvas && m_canvas->window() ? m_canvas->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ElementAccessible::parent() const
{
    return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas.data()) : nullptr;
}

QString ElementAccessible::text(QAccessible::Text t) const
{
    const CanvasElement* e = element();
    if (!e)
        return {};
    switch (t) {
    case QAccessible::Name:
        // The tool tip outranks the text; SceneCanvas::setElementText relies on this order when it
        // decides whether the name changed.
        if (!e->toolTip().isEmpty())
            return e->toolTip();
        return e->isText() && !e->text().isEmpty() ? e->text() : e->name();
    case QAccessible::Description:
        return e->isText() ? e->text() : QString();
    default:
        return {};
    }
}

QRect ElementAccessible::rect() const
{
    const CanvasElement* e = element();
    if (!e)
        return {};
    return QRect(m_canvas->mapToGlobal(e->pos()), e->size());
}

QAccessible::Role ElementAccessible::role() const
{
    const CanvasElement* e = element();
    return e ? e->role() : QAccessible::NoRole;
}

QAccessible::State ElementAccessible::state() const
{
    QAccessible::State state;
    const CanvasElement* e = element();
    if (!e || !e->isVisible())
        state.invisible = true;
    return state;
}

void* ElementAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // With two base classes the action part has its own address, so the cast must come before the
    // pointer turns into void*.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList ElementAccessible::actionNames() const
{
    return {pressAction()};
}

void ElementAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction() && m_canvas)
        m_canvas->activateElement(m_elementId);
}

} // namespace zem
