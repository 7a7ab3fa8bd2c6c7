/*
 * Shows one scene text as a label and reports moves and left double clicks with the element's
 * index. Events are accepted in the handlers so that they do not go on to the parent window.
 */
#include "runtime/TextElement.h"

#include <QMouseEvent>

namespace zem {

TextElement::TextElement(QWidget* parent, int index) : QLabel(parent), m_index(index)
{
    // Scene texts are shown as they are, never as rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(false);
    setMouseTracking(true);
    hide();
}

// Changes one role in a copy of the palette, so the other colours stay; QLabel draws its plain
// text in WindowText.
void TextElement::setTextColour(const QColor& colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}

QColor TextElement::textColour() const
{
    return palette().color(QPalette::WindowText);
}

void TextElement::copyTemplate(const TextElement& templ)
{
    // Text and colour are not taken over, only the cursor.
    setCursor(templ.cursor());
}

void TextElement::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TextElement::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TextElement::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit doubleClicked(m_index);
}

void TextElement::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseMoved(m_index);
}

} // namespace zem
