#pragma once

#include <QRect>

class QWidget;

namespace zem {

// Moves and resizes a top-level window so that its outer rectangle (frame included; for a frameless
// window simply its geometry) is outerPixels, in device-independent pixels. Showing the window is
// the caller's, before or after this call.
//
// Until the window is first exposed, its position is set once more at that moment: under a
// reparenting window manager Qt 6.4 can otherwise take a frameless window for being at (0,0) while
// it shows elsewhere, or leave it at the wrong place. Later moves by the user or the window manager
// are never undone.
void placeTopLevel(QWidget* window, const QRect& outerPixels);

} // namespace zem
