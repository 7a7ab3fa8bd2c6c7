#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace zem {

// An OLE colour: 0x00BBGGRR for an RGB colour, or 0x80000000 plus a system colour index.
struct OleColour {
    quint32 value = 0;

    bool isSystem() const { return (value & 0x80000000u) != 0; }
    int systemIndex() const { return int(value & 0xFFu); }
    // RGB colours use the low three bytes; a system reference only its low byte.
    bool isValid() const { return isSystem() ? (value & 0x7FFFFF00u) == 0 : value <= 0xFFFFFFu; }
    int red() const { return int(value & 0xFF); }
    int green() const { return int((value >> 8) & 0xFF); }
    int blue() const { return int((value >> 16) & 0xFF); }

    static OleColour fromRgb(int r, int g, int b)
    {
        return {quint32(r & 0xFF) | quint32(g & 0xFF) << 8 | quint32(b & 0xFF) << 16};
    }
    static OleColour system(int index) { return {0x80000000u | quint32(index & 0xFF)}; }
    bool operator==(const OleColour&) const = default;
};

// The decimal text of the signed 32-bit value ("-2147483641" for system colour 7).
QString composeColourText(OleColour colour);

// Reads the signed decimal text, allowing surrounding spaces. nullopt when the text is empty, not a
// whole number, or outside the signed 32-bit range; never 0 for text that is not a number.
std::optional<OleColour> parseColourText(QStringView text);

} // namespace zem
