#pragma once

#include "scene/Result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zem {

// The text form of a font: name|bold|italic|size|strikethrough|underline.
struct FontSpec {
    QString name;
    bool bold = false;
    bool italic = false;
    float size = 8.25f; // points, single precision
    bool strikethrough = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

// Flags as "True"/"False"; the size in its shortest decimal form with "." (8.25, 12).
QString composeFontSpec(const FontSpec& font);

// Needs five separators. Flags read "True"/"False" in any letter case or a number (non-zero is true);
// the size accepts "." or "," as the decimal separator; surrounding spaces are allowed around each
// value. A failure saying what is wrong when the text does not parse.
Result<FontSpec> parseFontSpec(QStringView text);

// A flag as the readers take it: "True"/"False" in any case, or a number. nullopt when neither.
std::optional<bool> parseFlag(QStringView text);

} // namespace zem
