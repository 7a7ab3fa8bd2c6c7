#pragma once

#include <QPointF>
#include <Qt>

namespace zem {

// A mouse event on a scene canvas, as an element array's handler receives it: the element it belongs
// to (family and index, both -1 for the bare background) and the position relative to that element.
// While a button is held, events go to the element the press was on, as a widget's would.
struct CanvasMouse {
    int family = -1;
    int index = -1;
    int elementId = -1;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    QPointF position; // relative to the element, or to the canvas on the background
    QPointF globalPosition;

    bool onBackground() const { return elementId < 0; }
};

} // namespace zem
