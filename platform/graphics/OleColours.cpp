#include "platform/graphics/OleColours.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace zem {

namespace {

struct SystemColourRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

constexpr QPalette::ColorGroup A = QPalette::Active;

// Windows system colour index -> the closest role of the desktop palette. Index 25 has no colour
// there either, so it stays unresolved (NoRole).
constexpr std::array<SystemColourRole, 31> kSystemColours{{
    {A, QPalette::Midlight},                    // 0 scroll bar track
    {A, QPalette::Dark},                        // 1 desktop background
    {A, QPalette::Highlight},                   // 2 active title bar
    {A, QPalette::Mid},                         // 3 inactive title bar
    {A, QPalette::Window},                      // 4 menu background
    {A, QPalette::Base},                        // 5 window (client area) background
    {A, QPalette::Shadow},                      // 6 window frame
    {A, QPalette::WindowText},                  // 7 menu text
    {A, QPalette::Text},                        // 8 window text
    {A, QPalette::HighlightedText},             // 9 active title text
    {A, QPalette::Mid},                         // 10 active border
    {QPalette::Inactive, QPalette::Window},     // 11 inactive border
    {A, QPalette::Dark},                        // 12 MDI workspace
    {A, QPalette::Highlight},                   // 13 selection
    {A, QPalette::HighlightedText},             // 14 selected text
    {A, QPalette::Button},                      // 15 button face
    {A, QPalette::Dark},                        // 16 button shadow
    {QPalette::Disabled, QPalette::WindowText}, // 17 disabled (grey) text
    {A, QPalette::ButtonText},                  // 18 button text
    {QPalette::Inactive, QPalette::WindowText}, // 19 inactive title text
    {A, QPalette::Light},                       // 20 button highlight
    {A, QPalette::Shadow},                      // 21 3-D dark shadow
    {A, QPalette::Midlight},                    // 22 3-D light
    {A, QPalette::ToolTipText},                 // 23 tooltip text
    {A, QPalette::ToolTipBase},                 // 24 tooltip background
    {A, QPalette::NoRole},                      // 25 unused
    {A, QPalette::Link},                        // 26 hot-tracked item
    {A, QPalette::Highlight},                   // 27 active title bar gradient end
    {A, QPalette::Midlight},                    // 28 inactive title bar gradient end
    {A, QPalette::Highlight},                   // 29 highlighted menu item
    {A, QPalette::Window},                      // 30 menu bar
}};

} // namespace

std::optional<QColor> systemColour(int index)
{
    if (index < 0 || index >= int(kSystemColours.size()))
        return std::nullopt;
    const SystemColourRole entry = kSystemColours[std::size_t(index)];
    if (entry.role == QPalette::NoRole)
        return std::nullopt;
    // Read now, not cached: a palette change applies to the next use.
    return QGuiApplication::palette().color(entry.group, entry.role);
}

std::optional<QColor> resolveOleColour(OleColour colour)
{
    if (!colour.isValid())
        return std::nullopt;
    if (colour.isSystem())
        return systemColour(colour.systemIndex());
    return QColor(colour.red(), colour.green(), colour.blue());
}

std::optional<QColor> resolveColourText(QStringView text)
{
    const std::optional<OleColour> colour = parseColourText(text);
    if (!colour)
        return std::nullopt;
    return resolveOleColour(*colour);
}

OleColour toOleColour(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return OleColour::fromRgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace zem
