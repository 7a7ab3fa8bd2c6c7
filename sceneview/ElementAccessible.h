/*
 * Presents a canvas element as a leaf of the accessibility tree, with no children, no settable
 * text and no key bindings. Elements have no QObject of their own, so the window and the parent
 * are reached through the canvas. The pair of canvas and id is the whole state; all else is asked
 * of the canvas when needed.
 */
#pragma once

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QPointer>

namespace zem {

class CanvasElement;
class SceneCanvas;

// One element of a scene canvas as an accessible child of the canvas. Its press action does what a
// left double-click on the element does.
class ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementAccessible(SceneCanvas* canvas, int elementId);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int elementId() const { return m_elementId; }

private:
    const CanvasElement* element() const;

    // Becomes null when the canvas is destroyed, which every use in the methods tests for first.
    QPointer<SceneCanvas> m_canvas;
    int m_elementId;
};

} // namespace zem
