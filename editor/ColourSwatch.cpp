#include "editor/ColourSwatch.h"

#include "platform/graphics/OleColours.h"

#include <QPainter>

namespace zem {

ColourSwatch::ColourSwatch(OleColour colour, QWidget* parent) : QFrame(parent), m_colour(colour)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

bool ColourSwatch::setColour(OleColour colour)
{
    if (!colour.isValid())
        return false;
    m_colour = colour;
    update();
    return true;
}

QColor ColourSwatch::shownColour() const
{
    return resolveOleColour(m_colour).value_or(QColor(Qt::black));
}

void ColourSwatch::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), shownColour());
    }
    QFrame::paintEvent(event);
}

} // namespace zem
