// Mouse, pointer shape and tooltips of a scene canvas.
#include "sceneview/SceneCanvas.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>

namespace zem {

// Also records the pointer position, which setBusy needs to pick the pointer shape again when the
// busy state ends. With an id that elementById does not know, such as -1, the position stays
// relative to the canvas. Otherwise the element's corner is subtracted: a click at (110, 45) on an
// element at (100, 40) gives (10, 5).
CanvasMouse SceneCanvas::mouseEvent(const QMouseEvent* event, int elementId)
{
    m_pointer = event->position().toPoint();
    CanvasMouse mouse;
    mouse.button = event->button();
    mouse.buttons = event->buttons();
    mouse.modifiers = event->modifiers();
    mouse.globalPosition = event->globalPosition();
    mouse.position = event->position();
    if (const CanvasElement* element = elementById(elementId)) {
        mouse.elementId = elementId;
        mouse.family = element->m_family;
        mouse.index = element->m_index;
        mouse.position -= QPointF(element->m_rect.topLeft());
    }
    return mouse;
}

void SceneCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // A second button pressed while one is held keeps the first one's target, even if the pointer
    // has moved off it.
    if (!m_grabbing) {
        const CanvasElement* hit = elementAt(position);
        m_grab = hit ? hit->m_id : -1;
        m_grabbing = true;
    }
    emit mousePressed(mouseEvent(event, m_grab));
}

void SceneCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_grabbing && event->buttons() != Qt::NoButton) {
        emit mouseMoved(mouseEvent(event, m_grab));
        return;
    }
    // A move with no button down ends a grab whose release never arrived, so hovering picks its
    // target afresh.
    m_grabbing = false;
    const CanvasElement* hit = elementAt(position);
    updateCursor(position);
    emit mouseMoved(mouseEvent(event, hit ? hit->m_id : -1));
}

void SceneCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    int target = m_grab;
    if (!m_grabbing) {
        const CanvasElement* hit = elementAt(position);
        target = hit ? hit->m_id : -1;
    }
    // The grab lasts until the last button is up; target was read first, so this release still
    // goes to the grabbed element.
    if (event->buttons() == Qt::NoButton)
        m_grabbing = false;
    // A slot may delete the canvas; the guarded pointer then turns null and no member is touched
    // afterwards.
    QPointer<SceneCanvas> self(this);
    emit mouseReleased(mouseEvent(event, target));
    if (self && !m_grabbing)
        updateCursor(position);
}

void SceneCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press: it belongs to what the pointer is over, as a press does.
    const CanvasElement* hit = elementAt(event->position().toPoint());
    // Grabbing again here sends the release that follows to the same element.
    m_grab = hit ? hit->m_id : -1;
    m_grabbing = true;
    emit mouseDoubleClicked(mouseEvent(event, m_grab));
}

void SceneCanvas::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // -2 matches neither a family nor the background's -1, so the next updateCursor cannot skip
    // setting the shape.
    m_cursorFamily = -2;
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        updateCursor(m_pointer);
}

void SceneCanvas::updateCursor(const QPoint& position)
{
    if (m_busy)
        return;
    const CanvasElement* hit = elementAt(position);
    const int family = hit ? hit->m_family : -1;
    if (family == m_cursorFamily)
        return;
    m_cursorFamily = family;
    if (family < 0 || m_families[size_t(family)].m_cursor.shape() == Qt::ArrowCursor)
        unsetCursor();
    else
        setCursor(m_families[size_t(family)].m_cursor);
}

bool SceneCanvas::showToolTip(const QPoint& position, const QPoint& globalPosition)
{
    const CanvasElement* hit = elementAt(position);
    if (!hit || hit->m_toolTip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // Shown for as long as the pointer stays on the element it belongs to.
    QToolTip::showText(globalPosition, hit->m_toolTip, this, hit->m_rect);
    return true;
}

bool SceneCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // An ignored tooltip event goes on to the parent widget.
        if (!showToolTip(help->pos(), help->globalPos()))
            event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace zem
