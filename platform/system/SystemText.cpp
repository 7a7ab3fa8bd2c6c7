/*
 * Turns a parsed pattern and the sampled values into label text, and works out the widest text the
 * same pattern is expected to need. Both walk the pattern's parts, copying plain text and
 * replacing tokens. For display, a token's source selects the reading, which becomes formatted
 * text or a reason why there is none. For the width, a token yields sample texts made by the same
 * formatters, and the caller's measure picks the widest, so a change of format carries over to
 * both. Nothing here reads the machine or keeps state.
 */
#include "platform/system/SystemText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// A token's text, or why there is none.
struct Shown {
    // An empty string is a value of its own and shows nothing. Only an absent one becomes the
    // missing marker.
    std::optional<QString> text;
    QString reason;
};

// A reading that holds neither value nor error has not been tried yet, so an empty reason gets a
// text that says so.
Shown missingBecause(const QString& reason)
{
    return {std::nullopt, reason.isEmpty() ? u"it has not been read yet"_s : reason};
}

QString percentText(double percent, const QLocale& locale)
{
    return locale.toString(qRound(percent)) + u' ' + locale.percent();
}

// Binary units, as Qt's formattedDataSize has them.
constexpr const char16_t* kUnits[] = {u"B", u"KiB", u"MiB", u"GiB", u"TiB", u"PiB", u"EiB"};
constexpr int kUnitCount = int(std::size(kUnits));

// Three figures, so that a label keeps its width as the value moves: "3.2 GiB", "12.5 KiB", "120 KiB",
// and bytes whole: "512 B".
QString sizeText(double bytes, const QLocale& locale)
{
    // Negative amounts are shown as 0.
    double value = std::max(0.0, bytes);
    int unit = 0;
    // The limit is 1023.5 because that would round to 1024: 1023 bytes stay "1023 B", while 1023.5
    // becomes 0.9995 and shows as "1.0 KiB".
    while (unit + 1 < kUnitCount && value >= 1023.5) {
        value /= 1024;
        ++unit;
    }
    // From 99.95 on, one decimal would round up to "100.0", a figure too many, so the decimal goes
    // there: 99.9 keeps it and 99.96 shows as 100.
    const int decimals = unit > 0 && value < 99.95 ? 1 : 0;
    return locale.toString(value, 'f', decimals) + u' ' + QString::fromUtf16(kUnits[unit]);
}

QString rateText(double bytesPerSecond, const QLocale& locale)
{
    return sizeText(bytesPerSecond, locale) + u"/s"_s;
}

QString temperatureText(double celsius, const QLocale& locale)
{
    return locale.toString(qRound(celsius)) + u" \u00b0C"_s;
}

QString uptimeText(double seconds)
{
    // Seconds are cut off, not rounded. 93,784 seconds are 1563 minutes, which gives 1 day, 2
    // hours and 3 minutes: "1d 2:03". Below one day only the clock part is shown.
    const qint64 minutes = qint64(seconds) / 60;
    const qint64 days = minutes / (24 * 60);
    const QString clock = u"%1:%2"_s.arg((minutes / 60) % 24).arg(minutes % 60, 2, 10, QChar(u'0'));
    return days ? u"%1d %2"_s.arg(days).arg(clock) : clock;
}

// The load averages an argument names: all three, or the one over 1, 5 or 15 minutes.
std::vector<std::size_t> loadSpans(const QString& argument)
{
    // The results are positions in the array that readLoad fills in file order. Any other
    // argument, the empty one included, means all three.
    if (argument == u"1")
        return {0};
    if (argument == u"5")
        return {1};
    if (argument == u"15")
        return {2};
    return {0, 1, 2};
}

QString loadText(const std::array<double, 3>& load, const QString& argument, const QLocale& locale)
{
    QStringList shown;
    for (const std::size_t span : loadSpans(argument))
        shown.append(locale.toString(load[span], 'f', 2));
    return shown.join(u' ');
}

double percentOf(quint64 part, quint64 whole)
{
    // A whole of 0, as with no swap set up, gives 0 percent instead of a division by zero.
    return whole ? 100.0 * double(part) / double(whole) : 0.0;
}

Shown memoryValue(SystemToken token, const SystemReading<MemoryInfo>& reading, const QLocale& locale)
{
    if (!reading.value)
        return missingBecause(reading.error);
    const MemoryInfo& m = *reading.value;
    // These unsigned differences rely on the sampler having limited available to total and
    // swapFree to swapTotal.
    const quint64 used = m.total - m.available;
    const quint64 swapUsed = m.swapTotal - m.swapFree;
    switch (token) {
    case SystemToken::MemUsed:
        return {sizeText(double(used), locale), {}};
    case SystemToken::MemTotal:
        return {sizeText(double(m.total), locale), {}};
    case SystemToken::MemPercent:
        return {percentText(percentOf(used, m.total), locale), {}};
    case SystemToken::SwapUsed:
        return {sizeText(double(swapUsed), locale), {}};
    case SystemToken::SwapTotal:
        return {sizeText(double(m.swapTotal), locale), {}};
    default:
        return {percentText(percentOf(swapUsed, m.swapTotal), locale), {}};
    }
}

Shown diskValue(SystemToken token, const SystemPatternPart& part, const SystemValues& values, const QLocale& locale)
{
    // A path that was never sampled gives a default reading, which then reports that it has not
    // been read yet.
    const SystemReading<DiskSpace> reading = values.disks.value(part.argument);
    if (!reading.value)
        return missingBecause(reading.error);
    const DiskSpace& d = *reading.value;
    switch (token) {
    case SystemToken::DiskFree:
        return {sizeText(double(d.free), locale), {}};
    case SystemToken::DiskUsed:
        return {sizeText(double(d.used), locale), {}};
    default:
        // As df counts it: of what an ordinary user can have, the part in use.
        return {percentText(percentOf(d.used, d.used + d.free), locale), {}};
    }
}

// An empty name adds up the rates of the interfaces, and a given name must match exactly.
Shown netValue(SystemToken token, const QString& interface, const SystemValues& values, const QLocale& locale)
{
    if (!values.net.value)
        return missingBecause(values.net.error);
    NetRate rate;
    if (interface.isEmpty()) {
        for (auto it = values.net.value->cbegin(); it != values.net.value->cend(); ++it) {
            // Loopback traffic never leaves the machine and is left out of the sum. It can still
            // be asked for by name.
            if (it.key() == u"lo")
                continue;
            rate.down += it->down;
            rate.up += it->up;
        }
    } else {
        const auto found = values.net.value->constFind(interface);
        if (found == values.net.value->cend())
            return missingBecause(u"there is no network interface %1"_s.arg(interface));
        rate = *found;
    }
    return {rateText(token == SystemToken::NetDown ? rate.down : rate.up, locale), {}};
}

Shown textValue(const SystemReading<QString>& reading)
{
    return reading.value ? Shown{*reading.value, {}} : missingBecause(reading.error);
}

// The part must hold a token, since it is dereferenced at once. Callers handle plain text parts
// before they get here.
Shown valueOf(const SystemPatternPart& part, const SystemValues& values, const QLocale& locale)
{
    switch (systemTokenInfo(*part.token).source) {
    case SystemSource::Cpu: {
        if (!values.cpu.value)
            return missingBecause(values.cpu.error);
        // Position 0 holds all cores together, so core "0" is at 1 and core "3" at 4, as readCpu
        // stores them.
        const std::size_t index = part.argument.isEmpty() ? 0 : std::size_t(part.argument.toInt()) + 1;
        if (index >= values.cpu.value->size())
            return missingBecause(u"the processor has no core %1"_s.arg(part.argument));
        return {percentText((*values.cpu.value)[index], locale), {}};
    }
    case SystemSource::Memory:
        return memoryValue(*part.token, values.memory, locale);
    case SystemSource::Disk:
        return diskValue(*part.token, part, values, locale);
    case SystemSource::Net:
        return netValue(*part.token, part.argument, values, locale);
    case SystemSource::Battery:
        if (!values.battery.value)
            return missingBecause(values.battery.error);
        // A machine without a battery is a valid answer: the token shows nothing and is not
        // reported as missing.
        if (!values.battery.value->present)
            return {QString(), {}};
        return {*part.token == SystemToken::BatteryPercent ? percentText(values.battery.value->percent, locale)
                                                           : values.battery.value->state,
                {}};
    case SystemSource::Thermal: {
        const SystemReading<ThermalZone> zone = values.thermal.value(part.argument);
        if (!zone.value)
            return missingBecause(zone.error);
        return {temperatureText(zone.value->celsius, locale), {}};
    }
    case SystemSource::Uptime:
        if (!values.uptime.value)
            return missingBecause(values.uptime.error);
        return {uptimeText(*values.uptime.value), {}};
    case SystemSource::Load:
        if (!values.load.value)
            return missingBecause(values.load.error);
        return {loadText(*values.load.value, part.argument, locale), {}};
    case SystemSource::Host:
        return textValue(values.host);
    case SystemSource::User:
        return textValue(values.user);
    case SystemSource::Kernel:
        return textValue(values.kernel);
    }
    return {};
}

// The widest texts of each unit from bytes up to the largest one `largest` bytes reach: four whole
// figures, or three with a decimal.
QStringList sizeCandidates(std::optional<quint64> largest, const QLocale& locale, const QString& suffix)
{
    // The list always holds at least this text, so the search for the widest never runs on an
    // empty one, even for a size of 0.
    QStringList candidates{sizeText(1023, locale) + suffix};
    // With the size still unknown, units up to TiB are allowed for.
    const double limit = largest ? double(*largest) : std::pow(1024.0, 4);
    for (double unit = 1024; unit <= limit; unit *= 1024) {
        // Which of the two is wider depends on the font and the locale's decimal sign, so both are
        // offered. A total of 16 GiB yields them for KiB, MiB and GiB, seven candidates with the
        // one in bytes.
        candidates.append(sizeText(1023 * unit, locale) + suffix);
        candidates.append(sizeText(99.9 * unit, locale) + suffix);
    }
    return candidates;
}

// Gives the texts a token could need at its widest. The values only bound the sizes or supply
// fixed names, so the result holds still while readings move.
QStringList widestCandidates(const SystemPatternPart& part, const SystemValues& values, const QLocale& locale)
{
    const std::optional<MemoryInfo> memory = values.memory.value;
    switch (*part.token) {
    case SystemToken::Cpu:
    case SystemToken::MemPercent:
    case SystemToken::SwapPercent:
    case SystemToken::DiskPercent:
    case SystemToken::BatteryPercent:
        return {percentText(100, locale)};
    case SystemToken::MemUsed:
    case SystemToken::MemTotal:
        return sizeCandidates(memory ? std::optional(memory->total) : std::nullopt, locale, {});
    case SystemToken::SwapUsed:
    case SystemToken::SwapTotal:
        return sizeCandidates(memory ? std::optional(memory->swapTotal) : std::nullopt, locale, {});
    case SystemToken::DiskFree:
    case SystemToken::DiskUsed: {
        // Every amount on a disk is bounded by its total, so larger units need no room.
        const std::optional<DiskSpace> disk = values.disks.value(part.argument).value;
        return sizeCandidates(disk ? std::optional(disk->total) : std::nullopt, locale, {});
    }
    case SystemToken::NetDown:
    case SystemToken::NetUp:
        // An interface does not tell a limit here, so units up to GiB per second are allowed for.
        return sizeCandidates(quint64(1) << 30, locale, u"/s"_s);
    case SystemToken::BatteryState:
        // The sampler passes the kernel's status words through unchanged, so these are the words
        // to measure.
        return {u"Charging"_s, u"Discharging"_s, u"Not charging"_s, u"Full"_s, u"Unknown"_s};
    case SystemToken::Temp:
        return {temperatureText(100, locale), temperatureText(-40, locale)};
    case SystemToken::Uptime:
        // Comes out as "999d 23:59", the widest for a day count of up to three digits.
        return {uptimeText((999 * 24 + 23) * 3600.0 + 59 * 60)};
    case SystemToken::Load:
        return {loadText({88.88, 88.88, 88.88}, part.argument, locale)};
    case SystemToken::Host:
    case SystemToken::User:
    case SystemToken::Kernel:
        break;
    }
    // Names have no range to allow for, so the current text is its own measure, or the missing
    // marker when there is none.
    const Shown shown = valueOf(part, values, locale);
    return {shown.text.value_or(QString(kSystemValueMissing))};
}

} // namespace

// Builds the text part by part and never fails as a whole: a token without a value leaves the
// marker in its place, and the rest is still shown.
QString formatSystemPattern(const SystemPattern& pattern, const SystemValues& values, const QLocale& locale,
                            std::vector<MissingSystemValue>* missing)
{
    QString text;
    for (const SystemPatternPart& part : pattern.parts) {
        if (!part.token) {
            text += part.text;
            continue;
        }
        const Shown shown = valueOf(part, values, locale);
        if (shown.text) {
            text += *shown.text;
            continue;
        }
        text += kSystemValueMissing;
        // The list is optional and only appended to, so entries from earlier calls stay. A token
        // used twice is reported twice.
        if (missing)
            missing->push_back({part.text, shown.reason});
    }
    return text;
}

// Picks the widest candidate for each token on its own and joins them, which treats the width of
// the whole as the sum of its parts. The result is a text to measure, not one to show.
QString widestSystemText(const SystemPattern& pattern, const SystemValues& values, const QLocale& locale,
                         const std::function<qreal(const QString&)>& width)
{
    QString text;
    for (const SystemPatternPart& part : pattern.parts) {
        if (!part.token) {
            text += part.text;
            continue;
        }
        const QStringList candidates = widestCandidates(part, values, locale);
        // Comparing through the caller's width rather than the length matters because in a
        // proportional font fewer characters can take more room.
        text += *std::max_element(candidates.begin(), candidates.end(),
                                  [&](const QString& a, const QString& b) { return width(a) < width(b); });
    }
    return text;
}

} // namespace zem
