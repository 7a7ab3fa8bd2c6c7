/*
 * Paints one picture and turns moves and left double clicks over it into signals carrying the
 * element's index. The handlers accept their events because QWidget's own would ignore them, which
 * passes them to the parent.
 */
#include "runtime/PictureElement.h"

#include <QMouseEvent>
#include <QPainter>

namespace zem {

PictureElement::PictureElement(QWidget* parent, int index) : QWidget(parent), m_index(index)
{
    // Without tracking, moves arrive only while a button is held.
    setMouseTracking(true);
    hide();
}

void PictureElement::setPicture(const QImage& picture)
{
    m_picture = picture;
    // A 200-pixel-wide image with ratio 2 makes the element 100 wide. A null picture leaves the
    // size as it was.
    if (!m_picture.isNull())
        resize(m_picture.deviceIndependentSize().toSize());
    update();
}

void PictureElement::copyTemplate(const PictureElement& templ)
{
    // Only the cursor is taken over, not picture, tag or size.
    setCursor(templ.cursor());
}

void PictureElement::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

void PictureElement::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void PictureElement::mouseReleaseEvent(QMouseEvent* event)
{
    // A release over an item does nothing, and must not reach the window (its menu).
    event->accept();
}

void PictureElement::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(m_index);
}

void PictureElement::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved(m_index);
}

} // namespace zem
