#pragma once

#include "scene/ColourText.h"

#include <QColor>

#include <optional>

namespace zem {

// The desktop palette's colour for Windows system colour index 0..30 (window, window text,
// button face, menu text, highlight text, ...), looked up at the time of the call, so a palette
// change applies to the next use. Index 25, unused there too, and indices outside 0..30 give nullopt.
std::optional<QColor> systemColour(int index);

// An RGB value as it is; a system reference resolved now. nullopt for an invalid value.
std::optional<QColor> resolveOleColour(OleColour colour);

// Convenience for colour texts: parse and resolve. nullopt when either fails.
std::optional<QColor> resolveColourText(QStringView text);

// An RGB QColor as an OLE value (alpha ignored).
OleColour toOleColour(const QColor& colour);

} // namespace zem
