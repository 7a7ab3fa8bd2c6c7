#pragma once

#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

namespace zem {

// Moves a frameless window by its background and sizes it by its border. The window manager does
// it where it can; where it cannot, the window follows the pointer itself until the button is
// released.
class WindowMover {
public:
    WindowMover(QWidget* window, int borderPixels);

    // Moving: a press on the background (global pixels), the move it starts, the pointer dragged, the release.
    void pressed(const QPoint& globalPos);
    void startMove();
    void dragged(const QPoint& globalPos);
    void released();

    // Sizing, in the window's own pixels: a left press on the border starts it; while it lasts the
    // pointer sizes the window, otherwise the cursor shows which edges lie under it.
    void borderPressed(const QPoint& pos, const QPoint& globalPos);
    void borderDragged(const QPoint& pos, const QPoint& globalPos);
    void borderReleased();

    Qt::Edges edgesAt(const QPoint& pos) const;

private:
    void updateCursor(const QPoint& pos);

    QWidget* m_window;
    int m_borderPixels;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_moveStart;
    Qt::Edges m_resizeEdges;
    QRect m_resizeStart;
};

} // namespace zem
