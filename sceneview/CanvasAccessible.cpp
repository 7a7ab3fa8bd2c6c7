/*
 * Presents a scene canvas to assistive technology as one interface with a child for each visible
 * element. Qt gets the canvas interface through canvasFactory; elementInterface builds children on
 * demand and remembers them by element id. The notify functions use the same remembered children,
 * so an event and a later query refer to the same object.
 */
#include "sceneview/CanvasAccessible.h"

#include "sceneview/ElementAccessible.h"
#include "sceneview/SceneCanvas.h"

#include <algorithm>

namespace zem {

namespace {
// Returning nullptr lets Qt go on to its other factories.
QAccessibleInterface* canvasFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("zem::SceneCanvas") && object && object->isWidgetType())
        return new CanvasAccessible(static_cast<SceneCanvas*>(object));
    return nullptr;
}
} // namespace

CanvasAccessible::CanvasAccessible(SceneCanvas* canvas) : QAccessibleWidget(canvas, QAccessible::Client) {}

// The children were registered with QAccessible, which owns them, so they are deleted through
// their ids and not directly.
CanvasAccessible::~CanvasAccessible()
{
    for (const auto& [elementId, id] : m_children)
        QAccessible::deleteAccessibleInterface(id);
}

SceneCanvas* CanvasAccessible::canvas() const
{
    return static_cast<SceneCanvas*>(widget());
}

int CanvasAccessible::childCount() const
{
    return int(canvas()->visibleElements().size());
}

// Keeps the registered id, not the pointer, and asks QAccessible for the interface on later calls.
QAccessibleInterface* CanvasAccessible::elementInterface(int elementId) const
{
    const auto found = m_children.find(elementId);
    if (found != m_children.end())
        return QAccessible::accessibleInterface(found->second);
    auto* iface = new ElementAccessible(canvas(), elementId);
    m_children.emplace(elementId, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

QAccessibleInterface* CanvasAccessible::child(int index) const
{
    const std::vector<int>& visible = canvas()->visibleElements();
    if (index < 0 || size_t(index) >= visible.size())
        return nullptr;
    return elementInterface(visible[size_t(index)]);
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* element = dynamic_cast<const ElementAccessible*>(child);
    if (!element)
        return -1;
    const std::vector<int>& visible = canvas()->visibleElements();
    // The binary search needs the visible ids in ascending order. It stops at the first id not
    // below the wanted one, hence the equality test: looking for a hidden 5 in 2, 4, 7 stops at 7
    // and gives -1.
    const auto at = std::lower_bound(visible.begin(), visible.end(), element->elementId());
    return at != visible.end() && *at == element->elementId() ? int(at - visible.begin()) : -1;
}

QAccessibleInterface* CanvasAccessible::childAt(int x, int y) const
{
    // Accessibility clients ask in screen coordinates.
    const CanvasElement* element = canvas()->elementAt(canvas()->mapFromGlobal(QPoint(x, y)));
    return element ? elementInterface(element->id()) : nullptr;
}

void installCanvasAccessibility()
{
    // A static local is initialised once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(canvasFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyAccessibleVisibility(SceneCanvas* canvas, const CanvasElement& element)
{
    if (!QAccessible::isActive())
        return;
    // The cast relies on canvasFactory having made this interface, so installCanvasAccessibility
    // must have run before.
    auto* iface = static_cast<CanvasAccessible*>(QAccessible::queryAccessibleInterface(canvas));
    if (!iface)
        return;
    // A hidden element still gets an interface here, although child() no longer reaches it,
    // because the event needs one to name.
    QAccessibleEvent event(iface->elementInterface(element.id()),
                           element.isVisible() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

void notifyAccessibleNameChanged(SceneCanvas* canvas, const CanvasElement& element)
{
    if (!QAccessible::isActive())
        return;
    auto* iface = static_cast<CanvasAccessible*>(QAccessible::queryAccessibleInterface(canvas));
    if (!iface)
        return;
    QAccessibleEvent event(iface->elementInterface(element.id()), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace zem
