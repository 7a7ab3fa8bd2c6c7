#pragma once

#include "scene/FontSpec.h"

#include <QFont>
#include <QStringList>

namespace zem {

// The font of a text element from its FontSpec, on top of base. One rule for both programs: an
// empty name keeps base's family, and a size that is not above zero keeps base's size; every other
// value is applied in the stored order (name, bold, italic, size, strikethrough, underline).
QFont elementFont(const FontSpec& stored, const QFont& base);

// Whether the FontSpec's size can be applied; the runtime counts a failed step otherwise.
bool fontSizeUsable(const FontSpec& stored);

} // namespace zem
