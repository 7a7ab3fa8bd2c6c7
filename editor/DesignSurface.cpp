/*
 * Paints the background colour and picture of the design window and a drag outline, and passes
 * background mouse events to the owner. A press or release goes first to the owner's background
 * call, then to its Form_ handler; a move makes only the background call.
 */
#include "editor/DesignSurface.h"

#include "editor/DesignElement.h"
#include "editor/Designmode.h"
#include "platform/graphics/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace zem {

DesignSurface::DesignSurface(Designmode* owner) : QWidget(owner), m_owner(owner), m_colour(Qt::lightGray)
{
    // Qt no longer clears the widget before painting, so paintEvent must fill the whole exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DesignSurface::setBackgroundColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

void DesignSurface::setBackgroundPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void DesignSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_colour);
    if (!m_picture.isNull())
        painter.drawImage(QPointF(0, 0), m_picture);
}

void DesignSurface::mousePressEvent(QMouseEvent* event)
{
    // Pixels to twips: at 15 twips a pixel, a press at (10, 4) arrives as (150, 60).
    const QPointF t = event->position() * kTwipsPerPixel;
    m_owner->backgroundPressed(event->globalPosition().toPoint());
    m_owner->Form_MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), float(t.x()), float(t.y()));
    event->accept();
}

void DesignSurface::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF t = event->position() * kTwipsPerPixel;
    m_owner->backgroundReleased();
    m_owner->Form_MouseUp(buttonCode(event->button()), shiftCode(event->modifiers()), float(t.x()), float(t.y()));
    event->accept();
}

void DesignSurface::mouseMoveEvent(QMouseEvent* event)
{
    m_owner->backgroundDragged(event->globalPosition().toPoint());
    event->accept();
}

DragOutline::DragOutline(QWidget* parent) : QWidget(parent)
{
    // Without this the outline, lying under the pointer, would take the mouse events meant for the
    // widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void DragOutline::paintEvent(QPaintEvent*)
{
    // Black and white lines together stay visible on any background.
    QPainter painter(this);
    // Half a pixel in, the 1-pixel pen stays wholly inside: 25 pixels wide gives 0.5 to 24.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
    QPen dash(Qt::black, 1, Qt::DashLine);
    painter.setPen(dash);
    painter.drawRect(r);
    // At width 2 the inner rectangle would run backwards, from 1.5 to 0.5.
    if (width() > 2 && height() > 2) {
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

} // namespace zem
