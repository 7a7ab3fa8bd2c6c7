/*
 * Turns a font into one line of text with six fields split by "|", and back. Composing writes one
 * fixed form whatever the locale, while parsing is looser about letter case, spaces and the
 * decimal separator. Parsing first cuts the text into six parts, then reads the four flags, then
 * the size, and stops with a failure at the first part that does not fit.
 */
#include "scene/FontSpec.h"

#include <QLocale>

#include <array>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

QString flagText(bool value)
{
    return value ? u"True"_s : u"False"_s;
}

// Both "." and "," are taken as the decimal separator: files written under a locale that uses the
// comma must read back the same.
std::optional<float> parseSize(QStringView text)
{
    // "8,25" becomes 8.25 here, but "1,234.5" becomes 1.234.5 and is refused below, so a thousands
    // separator does not get through.
    QByteArray latin = text.trimmed().toLatin1();
    latin.replace(',', '.');
    // from_chars would take a leading minus, so signs are turned away first and no negative size
    // is returned.
    if (latin.isEmpty() || latin.front() == '+' || latin.front() == '-')
        return std::nullopt;
    float value = 0;
    const char* end = latin.constData() + latin.size();
    const auto [ptr, ec] = std::from_chars(latin.constData(), end, value, std::chars_format::fixed);
    // Text left over after the number, as in "12pt" or "1e1", leaves ptr short of end. isfinite
    // stops "inf" and "nan", which from_chars accepts.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString composeFontSpec(const FontSpec& font)
{
    // The shortest decimal text that reads back as the same float: 8.25, 9.75, 12.
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), font.size, std::chars_format::fixed);
    // Nine significant digits are enough to give back the same float.
    const QString size = result.ec == std::errc() ? QString::fromLatin1(buffer.data(), result.ptr - buffer.data())
                                                  : QString::number(double(font.size), 'g', 9);
    return font.name + u'|' + flagText(font.bold) + u'|' + flagText(font.italic) + u'|' + size + u'|' +
           flagText(font.strikethrough) + u'|' + flagText(font.underline);
}

std::optional<bool> parseFlag(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // "-1" and "0.5" read as true and "0" as false, independent of the user's locale.
    const double number = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number != 0;
}

Result<FontSpec> parseFontSpec(QStringView text)
{
    auto fail = [](const QString& why) -> Result<FontSpec> { return Failure{why}; };

    // Five separators from the left; whatever follows the fifth is the underline flag.
    std::array<QStringView, 6> parts;
    qsizetype start = 0;
    for (int i = 0; i < 5; ++i) {
        const qsizetype bar = text.indexOf(u'|', start);
        // i is the number of separators found so far: "Arial|True" fails at i = 1.
        if (bar < 0)
            return fail(
                u"The font text \"%1\" has %2 of the 5 \"|\" separators it needs."_s.arg(text.toString()).arg(i));
        parts[i] = text.mid(start, bar - start);
        start = bar + 1;
    }
    // A sixth "|" ends up in this part, which parseFlag then refuses.
    parts[5] = text.mid(start);

    FontSpec font;
    font.name = parts[0].trimmed().toString();
    static constexpr std::array<const char16_t*, 6> names{u"",     u"bold",          u"italic",
                                                          u"size", u"strikethrough", u"underline"};
    // Indexed like parts; the null entries are the name and the size, which the loop skips.
    bool* flags[6] = {nullptr, &font.bold, &font.italic, nullptr, &font.strikethrough, &font.underline};
    for (int i : {1, 2, 4, 5}) {
        const std::optional<bool> flag = parseFlag(parts[i]);
        if (!flag)
            return fail(u"The %1 flag \"%2\" of the font text is neither True, False nor a number."_s.arg(
                QString::fromUtf16(names[i]), parts[i].toString()));
        *flags[i] = *flag;
    }
    const std::optional<float> size = parseSize(parts[3]);
    if (!size)
        return fail(u"The font size \"%1\" is not a number."_s.arg(parts[3].toString()));
    font.size = *size;
    return font;
}

} // namespace zem
