/*
 * Converts colours to and from signed decimal text, so that a composed colour parses back to the
 * same 32 bits.
 */
#include "scene/ColourText.h"

#include <limits>

namespace zem {

QString composeColourText(OleColour colour)
{
    return QString::number(static_cast<qint32>(colour.value));
}

std::optional<OleColour> parseColourText(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok, 10);
    if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    // The cast back to unsigned wraps: -2147483641 becomes 0x80000007.
    return OleColour{static_cast<quint32>(static_cast<qint32>(number))};
}

} // namespace zem
