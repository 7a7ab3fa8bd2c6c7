// Feeds arbitrary text to the readers of font and colour texts, and checks that what they accept
// is written back in a form they read as the same value.
#include "scene/ColourText.h"
#include "scene/FontSpec.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    if (const std::optional<zem::OleColour> colour = zem::parseColourText(text)) {
        if (zem::parseColourText(zem::composeColourText(*colour)) != colour)
            std::abort();
    }

    if (const zem::Result<zem::FontSpec> font = zem::parseFontSpec(text)) {
        // A name holding the separator, or with surrounding spaces, cannot come back as it was.
        if (!font->name.contains(u'|') && font->name.trimmed() == font->name) {
            const zem::Result<zem::FontSpec> again = zem::parseFontSpec(zem::composeFontSpec(*font));
            if (!again || !(*again == *font))
                std::abort();
        }
    }
    zem::parseFlag(text);
    return 0;
}
