/*
 * Lays a stored font over a base font: the name and the size replace the base's only when usable,
 * while bold, italic, strikethrough and underline replace it even when false.
 */
#include "sceneview/ElementFont.h"

namespace zem {

bool fontSizeUsable(const FontSpec& stored)
{
    return stored.size > 0; // false for NaN too
}

QFont elementFont(const FontSpec& stored, const QFont& base)
{
    QFont font = base;
    if (!stored.name.isEmpty())
        font.setFamilies(QStringList{stored.name});
    font.setBold(stored.bold);
    font.setItalic(stored.italic);
    if (fontSizeUsable(stored))
        font.setPointSizeF(stored.size);
    font.setStrikeOut(stored.strikethrough);
    font.setUnderline(stored.underline);
    return font;
}

} // namespace zem
