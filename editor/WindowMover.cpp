/*
 * Filters the events of one window to size it by its border, and takes calls that move it by its
 * background. Each gesture is first offered to the window manager; if that declines, the start
 * rectangle or position and the press point are kept and the window is placed from them on every
 * pointer event. Starting a gesture also arms a time limit, and a move or resize event that
 * arrives while armed marks the window as placed by the user.
 */
#include "editor/WindowMover.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace zem {

WindowMover::WindowMover(QWidget* window, int borderPixels)
    : QObject(window), m_window(window), m_borderPixels(borderPixels)
{
    window->installEventFilter(this);
}

bool WindowMover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // Each change pushes the limit out again: armed at 0 ms and moved at 1000 ms, the window
        // stays armed until 4000 ms. Changes before the window is visible do not count.
        if (armed() && m_window->isVisible()) {
            m_userPlaced = true;
            arm(); // the move goes on
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            borderPressed(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        borderDragged(mouse->position().toPoint(), mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        borderReleased();
        return true;
    default:
        return false;
    }
}

void WindowMover::arm()
{
    // Long enough for the window manager to begin after the press, and for a pause in the drag.
    constexpr qint64 kQuietMs = 3000;
    // The clock is started once and runs on; m_armedUntil is a reading of it, so restarting it
    // would shift a limit already set.
    if (!m_clock.isValid())
        m_clock.start();
    m_armedUntil = m_clock.elapsed() + kQuietMs;
}

bool WindowMover::armed() const
{
    return m_manualMove || m_resizeEdges || (m_clock.isValid() && m_clock.elapsed() < m_armedUntil);
}

void WindowMover::pressed(const QPoint& globalPos)
{
    m_pressGlobal = globalPos;
}

void WindowMover::startMove()
{
    arm();
    // The window manager moves the window as if its title bar were dragged; without one we follow
    // the pointer ourselves until the button is released.
    QWindow* window = m_window->windowHandle();
    if (window && window->startSystemMove())
        return;
    m_manualMove = true;
    m_moveStart = m_window->pos();
}

void WindowMover::dragged(const QPoint& globalPos)
{
    // Measured from the press point and the start position, not from the last event, so rounding
    // or skipped events do not add up. pressed() must therefore come before startMove().
    if (m_manualMove)
        m_window->move(m_moveStart + (globalPos - m_pressGlobal));
}

void WindowMover::released()
{
    // A move this object made itself ends here; one the window manager runs may not have begun yet.
    if (m_manualMove)
        m_armedUntil = -1;
    m_manualMove = false;
}

// Gives no edges inside the border, one on a side and two near a corner. With a 4 pixel border on
// a window 200 wide and 100 high, (100, 2) gives the top edge, (10, 2) top and left because 10 is
// below 16, and (10, 50) nothing.
Qt::Edges WindowMover::edgesAt(const QPoint& pos) const
{
    // Corners reach a little along the edges, so diagonal sizing is easy to hit.
    constexpr int corner = 16;
    const int width = m_window->width();
    const int height = m_window->height();
    Qt::Edges edges;
    const bool inLeft = pos.x() < m_borderPixels;
    const bool inRight = pos.x() >= width - m_borderPixels;
    const bool inTop = pos.y() < m_borderPixels;
    const bool inBottom = pos.y() >= height - m_borderPixels;
    if (!(inLeft || inRight || inTop || inBottom))
        return edges;
    if (inLeft || ((inTop || inBottom) && pos.x() < corner))
        edges |= Qt::LeftEdge;
    if (inRight || ((inTop || inBottom) && pos.x() >= width - corner))
        edges |= Qt::RightEdge;
    if (inTop || ((inLeft || inRight) && pos.y() < corner))
        edges |= Qt::TopEdge;
    if (inBottom || ((inLeft || inRight) && pos.y() >= height - corner))
        edges |= Qt::BottomEdge;
    return edges;
}

void WindowMover::updateCursor(const QPoint& pos)
{
    const Qt::Edges e = edgesAt(pos);
    if ((e & Qt::LeftEdge && e & Qt::TopEdge) || (e & Qt::RightEdge && e & Qt::BottomEdge))
        m_window->setCursor(Qt::SizeFDiagCursor);
    else if ((e & Qt::RightEdge && e & Qt::TopEdge) || (e & Qt::LeftEdge && e & Qt::BottomEdge))
        m_window->setCursor(Qt::SizeBDiagCursor);
    else if (e & (Qt::LeftEdge | Qt::RightEdge))
        m_window->setCursor(Qt::SizeHorCursor);
    else if (e & (Qt::TopEdge | Qt::BottomEdge))
        m_window->setCursor(Qt::SizeVerCursor);
    else
        m_window->unsetCursor();
}

void WindowMover::borderPressed(const QPoint& pos, const QPoint& globalPos)
{
    const Qt::Edges edges = edgesAt(pos);
    if (!edges)
        return;
    arm();
    QWindow* window = m_window->windowHandle();
    if (window && window->startSystemResize(edges))
        return;
    m_resizeEdges = edges;
    m_resizeStart = m_window->geometry();
    m_pressGlobal = globalPos;
}

void WindowMover::borderDragged(const QPoint& pos, const QPoint& globalPos)
{
    if (!m_resizeEdges) {
        updateCursor(pos);
        return;
    }
    const QPoint d = globalPos - m_pressGlobal;
    const int minimumWidth = m_window->minimumWidth();
    const int minimumHeight = m_window->minimumHeight();
    // Sized from the rectangle at the press, with the opposite edge held still. For x from 100 to
    // 299 and a minimum width of 150, dragging the left edge by 80 gives qMin(180, 150) = 150,
    // which is exactly 150 wide.
    QRect g = m_resizeStart;
    if (m_resizeEdges & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + d.x(), g.right() + 1 - minimumWidth));
    if (m_resizeEdges & Qt::RightEdge)
        g.setRight(qMax(g.right() + d.x(), g.left() + minimumWidth - 1));
    if (m_resizeEdges & Qt::TopEdge)
        g.setTop(qMin(g.top() + d.y(), g.bottom() + 1 - minimumHeight));
    if (m_resizeEdges & Qt::BottomEdge)
        g.setBottom(qMax(g.bottom() + d.y(), g.top() + minimumHeight - 1));
    m_window->setGeometry(g);
}

void WindowMover::borderReleased()
{
    // The drag's own events kept renewing the limit, so it is cleared. After a resize the window
    // manager runs, m_resizeEdges is empty and the limit stays.
    if (m_resizeEdges)
        m_armedUntil = -1;
    m_resizeEdges = {};
}

} // namespace zem
