/*
 * Draws one item on the design surface, either a label or a picture with a border, and passes
 * mouse events on to a sink. The exact position and size are kept in twips, and the widget's pixel
 * geometry is derived from them after each change, so rounding does not build up. Mouse presses
 * and releases go the other way, from pixels back to twips relative to the element's exact corner.
 */
#include "editor/DesignElement.h"

#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace zem {

// The sink is called without a null check, so it must be set and outlive the element's mouse
// events. The element starts explicitly hidden, so showing the parent does not reveal it.
DesignElement::DesignElement(Family family, qint16 index, ElementEventSink* sink, QWidget* parent)
    : QWidget(parent), m_family(family), m_index(index), m_sink(sink), m_foreColour(Qt::black)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setVisible(false);
}

void DesignElement::setTwipsGeometry(double left, double top, double width, double height)
{
    m_twips = QRectF(left, top, width, height);
    applyPixelGeometry();
}

void DesignElement::moveTwips(double left, double top)
{
    m_twips.moveTo(left, top);
    applyPixelGeometry();
}

bool DesignElement::setTwipsWidth(double width)
{
    // Written as a negation so that NaN is refused along with negative widths.
    if (!(width >= 0))
        return false;
    m_twips.setWidth(width);
    applyPixelGeometry();
    return true;
}

bool DesignElement::setTwipsHeight(double height)
{
    if (!(height >= 0))
        return false;
    m_twips.setHeight(height);
    applyPixelGeometry();
    return true;
}

// A picture resizes the element to its natural size, so a different size has to be set afterwards.
// The device pixel ratio counts: 128 pixels at ratio 2 measure 64. A null picture leaves the size
// alone.
void DesignElement::setPicture(const QImage& picture)
{
    m_picture = picture;
    if (!m_picture.isNull()) {
        const QSize natural = m_picture.deviceIndependentSize().toSize();
        m_twips.setSize(QSizeF(pixelsToTwips(natural.width()), pixelsToTwips(natural.height())));
        applyPixelGeometry();
    }
    update();
}

void DesignElement::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void DesignElement::setForeColour(const QColor& colour)
{
    m_foreColour = colour;
    update();
}

bool DesignElement::setForeColour(OleColour colour)
{
    const std::optional<QColor> resolved = resolveOleColour(colour);
    if (!resolved)
        return false;
    setForeColour(*resolved);
    return true;
}

bool DesignElement::setFontSpec(QStringView text)
{
    const std::optional<FontSpec> parsed = parseFontSpec(text);
    if (!parsed)
        return false;
    setFont(fontFromSpec(*parsed, font()));
    update();
    return true;
}

// Copies looks and geometry but not family, index or sink, which stay the element's own. The
// picture is assigned directly, since setPicture would replace a size set by hand. The copy ends
// up hidden until the caller shows it.
void DesignElement::copyFrom(const DesignElement& other)
{
    m_caption = other.m_caption;
    m_foreColour = other.m_foreColour;
    m_picture = other.m_picture;
    setFont(other.font());
    setTwipsGeometry(other.m_twips.left(), other.m_twips.top(), other.m_twips.width(), other.m_twips.height());
    setVisible(false);
}

// Converts to twips in the parent's coordinates. The handlers then subtract the exact corner in
// m_twips, so an offset includes the part lost in rounding: if the widget sits half a pixel right
// of its exact place, a press on its left edge reports half a pixel, not 0.
QPointF DesignElement::twipsAt(const QPointF& localPixels) const
{
    const QPointF client = localPixels + QPointF(pos());
    return client * kTwipsPerPixel;
}

void DesignElement::applyPixelGeometry()
{
    // Rounded as the runtime rounds, so the element covers the pixels the item will cover there.
    setGeometry(twipsToPixels(m_twips.left(), m_twips.top(), qMax(0.0, m_twips.width()), qMax(0.0, m_twips.height())));
}

void DesignElement::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (kind() == Kind::Label) {
        painter.setPen(m_foreColour);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_caption);
        return;
    }
    // Drawn at natural size, not stretched; a smaller element cuts it off.
    if (!m_picture.isNull())
        painter.drawImage(QPointF(0, 0), m_picture);
    // The border lies on the element's own edge, so the picture keeps the place the runtime gives it.
    if (width() < 1 || height() < 1)
        return;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels. At width 10 the line
    // runs from 0.5 to 9.5 and stays fully inside.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
}

void DesignElement::mousePressEvent(QMouseEvent* event)
{
    const QPointF t = twipsAt(event->position());
    m_sink->elementMouseDown(this, buttonCode(event->button()), shiftCode(event->modifiers()),
                             float(t.x() - m_twips.left()), float(t.y() - m_twips.top()));
    event->accept();
}

void DesignElement::mouseReleaseEvent(QMouseEvent* event)
{
    // The event's global position has lost its fraction of a pixel on the way; the local one has not.
    const QPointF t = twipsAt(event->position());
    m_sink->elementMouseUp(this, buttonCode(event->button()), shiftCode(event->modifiers()),
                           float(t.x() - m_twips.left()), float(t.y() - m_twips.top()), mapToGlobal(event->position()));
    event->accept();
}

// Sends the global position in whole pixels, which stays steady while the element itself is moved
// under the mouse.
void DesignElement::mouseMoveEvent(QMouseEvent* event)
{
    m_sink->elementMouseMove(this, event->globalPosition().toPoint());
    event->accept();
}

// An empty name or a size of 0 or less keeps the base font's value, while the four style flags are
// overwritten: a bold 10-point base with a spec giving only a name stays at 10 points but loses
// its bold.
QFont fontFromSpec(const FontSpec& fs, const QFont& base)
{
    QFont font = base;
    if (!fs.name.isEmpty())
        font.setFamily(fs.name);
    font.setBold(fs.bold);
    font.setItalic(fs.italic);
    if (fs.size > 0)
        font.setPointSizeF(fs.size);
    font.setStrikeOut(fs.strikethrough);
    font.setUnderline(fs.underline);
    return font;
}

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Adds up one bit per key, so Shift with Alt gives 1 + 4 = 5.
int shiftCode(Qt::KeyboardModifiers modifiers)
{
    int code = 0;
    if (modifiers & Qt::ShiftModifier)
        code |= 1;
    if (modifiers & Qt::ControlModifier)
        code |= 2;
    if (modifiers & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace zem
