/*
 * Shows an OLE colour as a framed box and describes it in a tooltip. The colour is stored
 * unresolved and looked up again at each paint, so a system reference follows the desktop's
 * current colours. Setting a colour refreshes the tooltip and schedules a repaint, and both treat
 * a colour that resolves to nothing as a case of its own.
 */
#include "editor/ColourSwatch.h"

#include "platform/graphics/OleColours.h"

#include <QPainter>
#include <QPainterPath>

#include <array>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Windows' names for its system colours, by index.
constexpr std::array<const char16_t*, 31> kSystemColourNames{
    u"Scroll bars",
    u"Desktop",
    u"Active title bar",
    u"Inactive title bar",
    u"Menu bar",
    u"Window background",
    u"Window frame",
    u"Menu text",
    u"Window text",
    u"Active title bar text",
    u"Active border",
    u"Inactive border",
    u"Application workspace",
    u"Highlight",
    u"Highlighted text",
    u"Button face",
    u"Button shadow",
    u"Disabled text",
    u"Button text",
    u"Inactive title bar text",
    u"Button highlight",
    u"Button dark shadow",
    u"Button light shadow",
    u"Tooltip text",
    u"Tooltip background",
    u"",
    u"Hot-tracked item",
    u"Active title bar gradient",
    u"Inactive title bar gradient",
    u"Highlighted menu item",
    u"Menu bar background",
};

} // namespace

// The range test comes before the conversion to size_t, which would turn a negative index into a
// huge one. An index outside the table, or one whose entry is empty, gets a numbered name: 31
// gives "System colour 31".
QString systemColourName(int index)
{
    if (index < 0 || index >= int(kSystemColourNames.size()) || !*kSystemColourNames[size_t(index)])
        return u"System colour %1"_s.arg(index);
    return QString::fromUtf16(kSystemColourNames[size_t(index)]);
}

// Unlike setColour, this takes the colour unchecked; one that does not resolve is shown hatched.
ColourSwatch::ColourSwatch(OleColour colour, QWidget* parent) : QFrame(parent), m_colour(colour)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateToolTip();
}

bool ColourSwatch::setColour(OleColour colour)
{
    if (!colour.isValid())
        return false;
    m_colour = colour;
    updateToolTip();
    update();
    return true;
}

QColor ColourSwatch::shownColour() const
{
    // Black stands in for a colour that does not resolve, although the swatch paints hatching
    // then. Ask holdsColour to tell this from real black.
    return resolveOleColour(m_colour).value_or(QColor(Qt::black));
}

bool ColourSwatch::holdsColour() const
{
    return resolveOleColour(m_colour).has_value();
}

void ColourSwatch::updateToolTip()
{
    // Tested first, so a system reference that cannot be resolved reads "No colour" and not the
    // name of a colour that isn't shown.
    if (!holdsColour())
        setToolTip(u"No colour"_s);
    else if (m_colour.isSystem())
        setToolTip(u"System colour: %1"_s.arg(systemColourName(m_colour.systemIndex())));
    else
        setToolTip(u"Red %1, green %2, blue %3"_s.arg(m_colour.red()).arg(m_colour.green()).arg(m_colour.blue()));
}

void ColourSwatch::paintEvent(QPaintEvent* event)
{
    {
        // The painter lives in a block of its own because QFrame::paintEvent opens another on the
        // same widget, and only one may be active at a time.
        QPainter painter(this);
        const QRect area = contentsRect();
        const std::optional<QColor> colour = resolveOleColour(m_colour);
        if (!colour) {
            // Nothing to show: hatched, so that it never passes for white.
            painter.fillRect(area, palette().color(QPalette::Base));
            painter.fillRect(area, QBrush(palette().color(QPalette::Text), Qt::BDiagPattern));
        } else {
            painter.fillRect(area, *colour);
            if (m_colour.isSystem()) {
                // A corner folded in the text colour marks a colour that follows the desktop's.
                const int side = std::min(area.height(), area.width()) / 2;
                // The triangle's legs are half the shorter side: an area of 40 by 20 gets a corner
                // of 10 pixels.
                QPainterPath corner;
                corner.moveTo(area.topLeft());
                corner.lineTo(area.left() + side, area.top());
                corner.lineTo(area.left(), area.top() + side);
                corner.closeSubpath();
                // Picks whichever of black and white stands out: a light grey of 192 has lightness
                // 0.75 and gets a black corner.
                const QColor mark = colour->lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
                painter.fillPath(corner, mark);
            }
        }
    }
    QFrame::paintEvent(event);
}

} // namespace zem
