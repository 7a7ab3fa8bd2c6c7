#include "sceneview/ElementFont.h"

namespace zem {

bool fontSpecSizeUsable(const FontSpec& spec)
{
    return spec.size > 0; // false for NaN too
}

QFont fontForSpec(const FontSpec& spec, const QFont& base)
{
    QFont font = base;
    if (!spec.name.isEmpty())
        font.setFamilies(QStringList{spec.name});
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    if (fontSpecSizeUsable(spec))
        font.setPointSizeF(spec.size);
    font.setStrikeOut(spec.strikethrough);
    font.setUnderline(spec.underline);
    return font;
}

} // namespace zem
