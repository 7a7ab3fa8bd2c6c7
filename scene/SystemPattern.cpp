/*
 * Splits a pattern into literal text and tokens, and holds the table that says how each token is
 * written, what argument it takes and where its value comes from. parseSystemPattern walks the
 * text once, from left to right, and hands what stands between two braces to resolve. That looks
 * the name up in the table and has argumentFor check the argument or fill in its default. Whatever
 * is refused on the way goes back into the literal text, so parsing has no failure result. No
 * values are read here.
 */
#include "scene/SystemPattern.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Rows must stand in the order of the SystemToken enumerators, because systemTokenInfo uses the
// enumerator as the index. A row added or moved here needs the same change in the enum.
constexpr SystemTokenInfo kTokens[] = {
    {SystemToken::Cpu, "cpu", SystemArgument::CoreIndex, SystemSource::Cpu},
    {SystemToken::MemUsed, "mem.used", SystemArgument::None, SystemSource::Memory},
    {SystemToken::MemTotal, "mem.total", SystemArgument::None, SystemSource::Memory},
    {SystemToken::MemPercent, "mem.percent", SystemArgument::None, SystemSource::Memory},
    {SystemToken::SwapUsed, "swap.used", SystemArgument::None, SystemSource::Memory},
    {SystemToken::SwapTotal, "swap.total", SystemArgument::None, SystemSource::Memory},
    {SystemToken::SwapPercent, "swap.percent", SystemArgument::None, SystemSource::Memory},
    {SystemToken::DiskFree, "disk.free", SystemArgument::Path, SystemSource::Disk},
    {SystemToken::DiskUsed, "disk.used", SystemArgument::Path, SystemSource::Disk},
    {SystemToken::DiskPercent, "disk.percent", SystemArgument::Path, SystemSource::Disk},
    {SystemToken::NetDown, "net.down", SystemArgument::Interface, SystemSource::Net},
    {SystemToken::NetUp, "net.up", SystemArgument::Interface, SystemSource::Net},
    {SystemToken::BatteryPercent, "battery.percent", SystemArgument::None, SystemSource::Battery},
    {SystemToken::BatteryState, "battery.state", SystemArgument::None, SystemSource::Battery},
    {SystemToken::Temp, "temp", SystemArgument::ZoneName, SystemSource::Thermal},
    {SystemToken::Uptime, "uptime", SystemArgument::None, SystemSource::Uptime},
    {SystemToken::Load, "load", SystemArgument::LoadSpan, SystemSource::Load},
    {SystemToken::Host, "host", SystemArgument::None, SystemSource::Host},
    {SystemToken::User, "user", SystemArgument::None, SystemSource::User},
    {SystemToken::Kernel, "kernel", SystemArgument::None, SystemSource::Kernel},
};

// A core number long enough for any machine, short enough to stay an int.
constexpr qsizetype kMaxCoreDigits = 5;

// A slash is refused, so a name stays a single path component and cannot lead into another folder.
bool isName(QStringView text)
{
    return !text.isEmpty() && !text.contains(u'/') &&
           std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The argument a token takes, its default filled in; nullopt when it cannot take this one.
std::optional<QString> argumentFor(SystemArgument kind, std::optional<QStringView> given)
{
    // An absent argument and an empty one differ: {cpu} gives nullopt here and takes the default,
    // while {cpu:} gives an empty view, which each kind refuses.
    switch (kind) {
    case SystemArgument::None:
        return given ? std::nullopt : std::optional<QString>(QString());
    case SystemArgument::CoreIndex:
        if (!given)
            return QString();
        // Compares with '0' to '9' because QChar::isDigit would also take the digits of other
        // scripts. The text is kept as written, so "03" stays "03".
        if (given->isEmpty() || given->size() > kMaxCoreDigits ||
            !std::all_of(given->begin(), given->end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        return given->toString();
    case SystemArgument::Path:
        if (!given)
            return u"/"_s;
        return given->startsWith(u'/') ? std::optional<QString>(given->toString()) : std::nullopt;
    case SystemArgument::Interface:
    case SystemArgument::ZoneName:
        if (!given)
            return QString();
        return isName(*given) ? std::optional<QString>(given->toString()) : std::nullopt;
    case SystemArgument::LoadSpan:
        if (!given)
            return QString();
        return *given == u"1" || *given == u"5" || *given == u"15" ? std::optional<QString>(given->toString())
                                                                   : std::nullopt;
    }
    return std::nullopt;
}

// The token between the braces, when it is one.
std::optional<SystemPatternPart> resolve(QStringView content, const QString& written)
{
    // Only the first colon separates, so a path may hold more of them: "disk.free:/a:b" gives the
    // name "disk.free" and the argument "/a:b".
    const qsizetype colon = content.indexOf(u':');
    const QStringView name = colon < 0 ? content : content.left(colon);
    const std::optional<QStringView> given = colon < 0 ? std::nullopt : std::optional(content.mid(colon + 1));
    for (const SystemTokenInfo& info : kTokens) {
        if (name != QLatin1StringView(info.name))
            continue;
        std::optional<QString> argument = argumentFor(info.argument, given);
        if (!argument)
            return std::nullopt;
        return SystemPatternPart{info.token, written, std::move(*argument)};
    }
    return std::nullopt;
}

} // namespace

std::span<const SystemTokenInfo> systemTokens()
{
    return kTokens;
}

const SystemTokenInfo& systemTokenInfo(SystemToken token)
{
    // Valid only while kTokens follows the order of the enum; nothing is checked here.
    return kTokens[std::size_t(token)];
}

bool SystemPattern::hasTokens() const
{
    return std::any_of(parts.begin(), parts.end(), [](const SystemPatternPart& part) { return part.token; });
}

SystemPattern parseSystemPattern(const QString& pattern)
{
    SystemPattern parsed;
    QString literal;
    const auto flush = [&] {
        // std::exchange leaves literal empty for the next run of text. The test for empty text
        // keeps parts free of empty literals, for example between two adjacent tokens.
        if (!literal.isEmpty())
            parsed.parts.push_back(SystemPatternPart{std::nullopt, std::exchange(literal, QString()), QString()});
    };
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        const bool doubled = i + 1 < n && pattern.at(i + 1) == c;
        // Doubled braces are tested before tokens, pair by pair from the left. "{{cpu}}" becomes
        // the text "{cpu}", while "{{{cpu}" becomes the text "{" and then the token.
        if ((c == u'{' || c == u'}') && doubled) {
            literal += c;
            i += 2;
            continue;
        }
        // A single closing brace with no token open lands here too and stays as text.
        if (c != u'{') {
            literal += c;
            ++i;
            continue;
        }
        // A brace that another opening brace follows before any closing one is text.
        qsizetype end = i + 1;
        while (end < n && pattern.at(end) != u'}' && pattern.at(end) != u'{')
            ++end;
        // Only this one brace becomes text and the scan goes on right after it, so in "{a{cpu}"
        // the text "{a" is followed by the token {cpu}.
        if (end >= n || pattern.at(end) == u'{') {
            literal += c;
            ++i;
            continue;
        }
        // In "x{cpu:3}" i is 1 and end is 7: written takes 7 characters, "{cpu:3}", and the
        // content passed to resolve takes 5, "cpu:3".
        const QString written = pattern.mid(i, end - i + 1);
        if (std::optional<SystemPatternPart> token = resolve(QStringView(pattern).mid(i + 1, end - i - 1), written)) {
            // The text gathered so far must go in before the token to keep the parts in pattern
            // order.
            flush();
            parsed.parts.push_back(std::move(*token));
        } else {
            // The refused token joins the text around it, so "a {foo} b" yields one literal part,
            // besides its entry in unknownTokens.
            parsed.unknownTokens.append(written);
            literal += written;
        }
        i = end + 1;
    }
    flush();
    return parsed;
}

} // namespace zem
