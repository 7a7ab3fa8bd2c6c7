#pragma once

#include <QAccessibleWidget>

#include <unordered_map>

namespace zem {

class CanvasElement;
class SceneCanvas;

// What assistive technology sees of a scene canvas: one child per visible element, in stacking
// order. Each child's name is its element's tooltip (a caption when a text has none), its role the
// element's role, its rectangle the element's place, and its default action the double-click.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(SceneCanvas* canvas);
    ~CanvasAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    SceneCanvas* canvas() const;
    // The child interface of an element, made when first asked for and kept while the canvas lives.
    QAccessibleInterface* elementInterface(int elementId) const;

private:
    mutable std::unordered_map<int, QAccessible::Id> m_children;
};

// Registers the factory that gives scene canvases their interface; once per process.
void installCanvasAccessibility();
// Tell assistive technology, when one listens, that an element appeared, went or was renamed.
void notifyAccessibleVisibility(SceneCanvas* canvas, const CanvasElement& element);
void notifyAccessibleNameChanged(SceneCanvas* canvas, const CanvasElement& element);

} // namespace zem
