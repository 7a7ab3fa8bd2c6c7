#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

namespace zem {

// Moves a frameless window by its background and sizes it by its border (its own mouse events, which
// this object takes). The window manager does it where it can; where it cannot, the window follows
// the pointer itself until the button is released. It also tells whether the user placed the window:
// whether a move or resize it started changed the window's rectangle. A window manager or compositor
// that places or sizes the window by itself (tiling, centring, a scale factor's rounding) does not
// count.
class WindowMover : public QObject {
    Q_OBJECT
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

    // Whether the user moved or sized the window since it opened.
    bool userPlaced() const { return m_userPlaced; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCursor(const QPoint& pos);
    // A move or resize the user started: what changes the window's rectangle now is theirs.
    void arm();
    bool armed() const;

    QWidget* m_window;
    int m_borderPixels;
    bool m_manualMove = false;
    QPoint m_pressGlobal;
    QPoint m_moveStart;
    Qt::Edges m_resizeEdges;
    QRect m_resizeStart;
    // The window manager runs a move or resize it was asked to without telling when it ends: what
    // changes the window until a while after its last change counts as the user's.
    QElapsedTimer m_clock;
    qint64 m_armedUntil = -1; // ms on m_clock
    bool m_userPlaced = false;
};

} // namespace zem
