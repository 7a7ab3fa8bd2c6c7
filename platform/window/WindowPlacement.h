#pragma once

#include <QMargins>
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

// Places a top-level window at the outer rectangle a scene file stores (storedPixels), unless less
// than kMinimumOnScreenPixels square of it would lie on any screen's available area: then on the
// nearest screen, at its size (ScreenFit.h). Checked again whenever screens change (ScreenKeeper.h).
// With a frame, the stored rectangle is what lies inside it (the editor's client area, within its
// sizing border): that is what goes on the screen, and the window is it grown by the frame.
void placeOnScreen(QWidget* window, const QRect& storedPixels, const QMargins& frame = {});

// What to store as the rectangle of a window placed by placeOnScreen: the stored rectangle while
// the window is where the placement put it, so that a placement moved onto a screen counts as
// unmoved; its geometry, less the frame, once the user moved or sized it, or when it was never
// placed that way.
QRect rectangleToStore(const QWidget* window, const QMargins& frame = {});

} // namespace zem
