/*
 * Turns a date and time into text by a pattern of letter codes, with the names, separators and
 * formats of a given DateTimeLocale. FormatDateTime splits the pattern into tokens and then goes
 * over them twice: once to learn whether an AM/PM marker asks for a 12-hour clock, once to write
 * the text. Three kinds of token, and the empty pattern, hand over to a second small renderer for
 * QLocale's own pattern syntax, in which some of the same letters mean other things.
 * DateTimeLocale::fromQLocale fills the locale data that both renderers read.
 */
#include "scene/DateTimeFormat.h"

#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// D1 to D6 and M1 to M4 must stay consecutive and in this order, because tokenize computes them
// from the length of the run. Y1 is the day of the year, not a year, and N1 and N2 are minutes.
enum class Tok {
    Literal,
    DateSep,
    TimeSep,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    W1,
    W2,
    M1,
    M2,
    M3,
    M4,
    Q,
    Y1,
    Y2,
    Y4,
    H1,
    H2,
    N1,
    N2,
    S1,
    S2,
    T5,
    AmPmUpper,
    AmPmLower,
    APUpper,
    APLower,
    AmPmLocale,
};

struct Token {
    Tok kind;
    QString literal;
};

// width is a minimum for the digits alone: the sign goes before the zeros, so -44 at width 4 gives
// "-0044", and 2024 at width 1 stays "2024".
QString padded(qint64 value, int width)
{
    if (value < 0)
        return u'-' + QString::number(-value).rightJustified(width, u'0');
    return QString::number(value).rightJustified(width, u'0');
}

// An index outside the list gives empty text. An invalid date has month 0, so its month name is
// looked up at -1 and comes out empty.
QString nameAt(const QStringList& names, int index)
{
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

// 0 = Sunday .. 6 = Saturday.
int sundayIndex(const QDate& date)
{
    return date.dayOfWeek() % 7;
}

int hour12(int hour)
{
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

// How often the character at `at` repeats, counting no further than `limit`, so that long runs
// stay linear.
qsizetype runLength(const QString& text, qsizetype at, qsizetype limit = 8)
{
    // Callers pass a position inside the text, so the result is at least 1 and their loops move
    // on. The limit must not drop below 6, the longest run that tokenize tells apart.
    qsizetype end = at;
    while (end < text.size() && end - at < limit && text.at(end) == text.at(at))
        ++end;
    return end - at;
}

// Reads a pattern into tokens: at each place the longest token that matches.
std::vector<Token> tokenize(const QString& pattern)
{
    std::vector<Token> tokens;
    // Adds to the last token when that is a literal too, so neighbouring plain characters, escaped
    // ones and quoted text end up in one token.
    auto literal = [&tokens](QString text) {
        if (!tokens.empty() && tokens.back().kind == Tok::Literal)
            tokens.back().literal += text;
        else
            tokens.push_back({Tok::Literal, std::move(text)});
    };
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        const QStringView rest = QStringView(pattern).mid(i);
        if (c == u'\\') {
            // The next character as it stands; a trailing backslash has nothing to copy.
            if (i + 1 < n) {
                qsizetype len = 1;
                if (pattern.at(i + 1).isHighSurrogate() && i + 2 < n && pattern.at(i + 2).isLowSurrogate())
                    len = 2;
                literal(pattern.mid(i + 1, len));
                i += 1 + len;
            } else {
                ++i;
            }
            continue;
        }
        if (c == u'"') {
            // A backslash inside quotes is not an escape, since the search looks only for the next
            // quote. Without one, i ends at n + 1, which still ends the loop.
            qsizetype close = pattern.indexOf(u'"', i + 1);
            if (close < 0)
                close = n; // an unclosed quote runs to the end
            literal(pattern.mid(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        // The markers are tried before single letters, because "am/pm" would otherwise fall apart
        // into a literal a, a month, a date separator, a literal p and another month. Case counts:
        // "Am/Pm" matches none of them.
        if (rest.startsWith(u"AM/PM")) {
            tokens.push_back({Tok::AmPmUpper, {}});
            i += 5;
            continue;
        }
        if (rest.startsWith(u"am/pm")) {
            tokens.push_back({Tok::AmPmLower, {}});
            i += 5;
            continue;
        }
        if (rest.startsWith(u"AMPM")) {
            tokens.push_back({Tok::AmPmLocale, {}});
            i += 4;
            continue;
        }
        if (rest.startsWith(u"A/P")) {
            tokens.push_back({Tok::APUpper, {}});
            i += 3;
            continue;
        }
        if (rest.startsWith(u"a/p")) {
            tokens.push_back({Tok::APLower, {}});
            i += 3;
            continue;
        }
        const qsizetype run = runLength(pattern, i);
        qsizetype used = 1;
        Tok kind = Tok::Literal;
        switch (c.unicode()) {
        case u'/':
            kind = Tok::DateSep;
            break;
        case u':':
            kind = Tok::TimeSep;
            break;
        case u'd':
            used = std::min<qsizetype>(run, 6);
            kind = Tok(int(Tok::D1) + int(used) - 1);
            break;
        case u'w':
            used = std::min<qsizetype>(run, 2);
            kind = used == 2 ? Tok::W2 : Tok::W1;
            break;
        case u'm':
            used = std::min<qsizetype>(run, 4);
            kind = Tok(int(Tok::M1) + int(used) - 1);
            break;
        case u'q':
            kind = Tok::Q;
            break;
        case u'y':
            // There is no code for three: "yyy" is read as Y2 and then Y1, so 1 March 2024 gives
            // "24" followed by day "61".
            used = run >= 4 ? 4 : run >= 2 ? 2 : 1;
            kind = used == 4 ? Tok::Y4 : used == 2 ? Tok::Y2 : Tok::Y1;
            break;
        case u'h':
            used = std::min<qsizetype>(run, 2);
            kind = used == 2 ? Tok::H2 : Tok::H1;
            break;
        case u'n':
            used = std::min<qsizetype>(run, 2);
            kind = used == 2 ? Tok::N2 : Tok::N1;
            break;
        case u's':
            used = std::min<qsizetype>(run, 2);
            kind = used == 2 ? Tok::S2 : Tok::S1;
            break;
        case u't':
            // Fewer than five are plain text, and a sixth is left over as a literal t.
            if (run >= 5) {
                used = 5;
                kind = Tok::T5;
            }
            break;
        default:
            break;
        }
        if (kind == Tok::Literal)
            literal(QString(c));
        else
            tokens.push_back({kind, {}});
        i += used;
    }
    return tokens;
}

bool isAmPm(Tok kind)
{
    return kind == Tok::AmPmUpper || kind == Tok::AmPmLower || kind == Tok::APUpper || kind == Tok::APLower ||
           kind == Tok::AmPmLocale;
}

// Renders one of the locale's own formats (QLocale pattern syntax) with the names and designators
// of the given locale, so a fixed locale fully determines the result.
QString renderLocaleFormat(const QDateTime& dateTime, const QString& format, const DateTimeLocale& locale)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // Whether h means a 12-hour clock depends on a marker that may come after it, so the whole
    // format is searched first. A doubled quote flips quoted twice and so leaves it as it was.
    bool twelveHour = false;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u'a' || c == u'A'))
            twelveHour = true;
    }

    QString out;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            if (i + 1 < n && format.at(i + 1) == u'\'') {
                out += u'\'';
                i += 2;
                continue;
            }
            // Quoted text is copied until the closing quote or the end, and a doubled quote inside
            // it stands for one: 'o''clock' gives o'clock.
            ++i;
            while (i < n) {
                if (format.at(i) == u'\'') {
                    if (i + 1 < n && format.at(i + 1) == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += format.at(i++);
            }
            continue;
        }
        const qsizetype run = runLength(format, i);
        qsizetype used = 1;
        switch (c.unicode()) {
        case u'd':
            used = std::min<qsizetype>(run, 4);
            out += used == 4   ? nameAt(locale.dayNames, sundayIndex(date))
                   : used == 3 ? nameAt(locale.shortDayNames, sundayIndex(date))
                               : padded(date.day(), int(used));
            break;
        case u'M':
            used = std::min<qsizetype>(run, 4);
            out += used == 4   ? nameAt(locale.monthNames, date.month() - 1)
                   : used == 3 ? nameAt(locale.shortMonthNames, date.month() - 1)
                               : padded(date.month(), int(used));
            break;
        case u'y':
            used = run >= 4 ? 4 : run >= 2 ? 2 : 1;
            // Two letters give the last two digits, taken from the absolute value so that year -44
            // gives "44". One letter gives the whole year, as a width of 1 cuts nothing.
            out += used == 2 ? padded(std::abs(date.year()) % 100, 2) : padded(date.year(), int(used));
            break;
        case u'h':
        case u'H':
            used = std::min<qsizetype>(run, 2);
            out += padded(c == u'h' && twelveHour ? hour12(time.hour()) : time.hour(), int(used));
            break;
        case u'm':
            used = std::min<qsizetype>(run, 2);
            out += padded(time.minute(), int(used));
            break;
        case u's':
            used = std::min<qsizetype>(run, 2);
            out += padded(time.second(), int(used));
            break;
        case u'z':
            used = run >= 3 ? 3 : 1;
            out += used == 3 ? padded(time.msec(), 3) : QString::number(time.msec());
            break;
        case u't':
            used = run; // time zones are left out, however long the run
            break;
        case u'a':
        case u'A': {
            const bool pm = time.hour() >= 12;
            QString designator = pm ? locale.pmDesignator : locale.amDesignator;
            if (i + 1 < n && (format.at(i + 1) == u'p' || format.at(i + 1) == u'P')) {
                used = 2;
                // True when just one of the two letters is a capital. Two of the same case, like a
                // single a or A, go on to the statement after this block, which puts the whole
                // designator in that case.
                if ((c == u'A') != (format.at(i + 1) == u'P')) {
                    out += designator; // "Ap" or "aP": as the locale spells it
                    break;
                }
            }
            out += c == u'A' ? designator.toUpper() : designator.toLower();
            break;
        }
        default:
            out += c;
            break;
        }
        i += used;
    }
    return out;
}

// The separator a locale writes between the first two fields of a format.
QString separatorOf(const QString& format, const QString& fallback)
{
    auto isField = [](QChar c) { return QStringView(u"dMyhHmsz").contains(c); };
    // Skips what precedes the first field, then the field itself, and gathers up to the next
    // letter or quote. "M/d/yy" gives "/", and "d. M. yyyy" gives "." since the space after it is
    // trimmed.
    qsizetype i = 0;
    while (i < format.size() && !isField(format.at(i)))
        ++i;
    while (i < format.size() && isField(format.at(i)))
        ++i;
    QString between;
    while (i < format.size() && !format.at(i).isLetter() && format.at(i) != u'\'')
        between += format.at(i++);
    const QString trimmed = between.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    // A separator of spaces alone is kept as it is; the fallback is for formats where nothing
    // stands between the fields, such as "yyyyMMdd".
    return between.isEmpty() ? fallback : between;
}

// A locale's long time format without its time zone.
QString withoutTimeZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // Only an unquoted t is a time zone code. "h:mm:ss AP (t)" becomes "h:mm:ss AP ()", and
        // the steps after the loop remove the empty brackets and the space before them.
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    out.replace(u"()"_s, QString());
    return out.simplified();
}

} // namespace

// The separators are read out of the formats, so shortDateFormat and timeFormat must be set before
// them.
DateTimeLocale DateTimeLocale::fromQLocale(const QLocale& locale)
{
    DateTimeLocale result;
    result.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    result.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    result.timeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    // The C locale (also POSIX and C.UTF-8) writes its short date as "d MMM yyyy", whose space would
    // stand for "/" in every pattern; it takes the separators of en_US, as its names are.
    const bool plainC = locale.language() == QLocale::C;
    result.dateSeparator = plainC ? u"/"_s : separatorOf(result.shortDateFormat, u"/"_s);
    result.timeSeparator = plainC ? u":"_s : separatorOf(result.timeFormat, u":"_s);
    result.amDesignator = locale.amText();
    result.pmDesignator = locale.pmText();
    // QLocale counts days from Monday (1) to Sunday (7); the lists start on Sunday.
    for (int day : {7, 1, 2, 3, 4, 5, 6}) {
        result.dayNames.append(locale.dayName(day, QLocale::LongFormat));
        result.shortDayNames.append(locale.dayName(day, QLocale::ShortFormat));
    }
    for (int month = 1; month <= 12; ++month) {
        result.monthNames.append(locale.monthName(month, QLocale::LongFormat));
        result.shortMonthNames.append(locale.monthName(month, QLocale::ShortFormat));
    }
    return result;
}

DateTimeLocale DateTimeLocale::system()
{
    return fromQLocale(QLocale::system());
}

// "h:mm AM/PM" at 15:07 gives H1, TimeSep, M2, a literal space and AmPmUpper. The marker turns
// hour 15 into 3, and M2, coming after an hour, is the minute, so the text is "3:07 PM".
QString FormatDateTime(const QDateTime& dateTime, const QString& pattern, const DateTimeLocale& locale)
{
    if (pattern.isEmpty())
        return renderLocaleFormat(dateTime, locale.shortDateFormat, locale) + u' ' +
               renderLocaleFormat(dateTime, locale.timeFormat, locale);

    const std::vector<Token> tokens = tokenize(pattern);
    bool twelveHour = false;
    for (const Token& token : tokens)
        twelveHour = twelveHour || isAmPm(token.kind);

    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const bool pm = time.hour() >= 12;
    const int hour = twelveHour ? hour12(time.hour()) : time.hour();
    QString out;
    // The nearest date or time token so far; separators and literals do not count.
    Tok previous = Tok::Literal;
    for (const Token& token : tokens) {
        // Decides whether m or mm is a minute or a month. In "h:mm:ss mm" the first mm follows the
        // hour and is the minute; the second follows the seconds and is the month.
        const bool afterHour = previous == Tok::H1 || previous == Tok::H2;
        switch (token.kind) {
        case Tok::Literal:
            out += token.literal;
            break;
        case Tok::DateSep:
            out += locale.dateSeparator;
            break;
        case Tok::TimeSep:
            out += locale.timeSeparator;
            break;
        case Tok::D1:
            out += QString::number(date.day());
            break;
        case Tok::D2:
            out += padded(date.day(), 2);
            break;
        case Tok::D3:
            out += nameAt(locale.shortDayNames, sundayIndex(date));
            break;
        case Tok::D4:
            out += nameAt(locale.dayNames, sundayIndex(date));
            break;
        case Tok::D5:
            out += renderLocaleFormat(dateTime, locale.shortDateFormat, locale);
            break;
        case Tok::D6:
            out += renderLocaleFormat(dateTime, locale.longDateFormat, locale);
            break;
        case Tok::W1:
            out += QString::number(sundayIndex(date) + 1);
            break;
        case Tok::W2: {
            // Weeks start on Sunday; week 1 holds 1 January.
            const int firstWeekday = sundayIndex(QDate(date.year(), 1, 1));
            // firstWeekday is the number of days of week 1 that fall in the year before. 1 January
            // 2024 is a Monday, giving 1: the 6th gives (5 + 1) / 7 + 1 = 1 and the 7th, a Sunday,
            // (6 + 1) / 7 + 1 = 2.
            out += QString::number((date.dayOfYear() - 1 + firstWeekday) / 7 + 1);
            break;
        }
        case Tok::M1:
            out += QString::number(afterHour ? time.minute() : date.month());
            break;
        case Tok::M2:
            out += padded(afterHour ? time.minute() : date.month(), 2);
            break;
        case Tok::M3:
            out += nameAt(locale.shortMonthNames, date.month() - 1);
            break;
        case Tok::M4:
            out += nameAt(locale.monthNames, date.month() - 1);
            break;
        case Tok::Q:
            // Integer division: March gives 5 / 3 = 1, April 6 / 3 = 2.
            out += QString::number((date.month() + 2) / 3);
            break;
        case Tok::Y1:
            out += QString::number(date.dayOfYear());
            break;
        case Tok::Y2:
            out += padded(std::abs(date.year()) % 100, 2);
            break;
        case Tok::Y4:
            out += padded(date.year(), 4);
            break;
        case Tok::H1:
            out += QString::number(hour);
            break;
        case Tok::H2:
            out += padded(hour, 2);
            break;
        case Tok::N1:
            out += QString::number(time.minute());
            break;
        case Tok::N2:
            out += padded(time.minute(), 2);
            break;
        case Tok::S1:
            out += QString::number(time.second());
            break;
        case Tok::S2:
            out += padded(time.second(), 2);
            break;
        case Tok::T5:
            // This format decides by its own marker whether to use 12 hours; one elsewhere in the
            // pattern has no effect here.
            out += renderLocaleFormat(dateTime, locale.timeFormat, locale);
            break;
        case Tok::AmPmUpper:
            out += pm ? u"PM"_s : u"AM"_s;
            break;
        case Tok::AmPmLower:
            out += pm ? u"pm"_s : u"am"_s;
            break;
        case Tok::APUpper:
            out += pm ? u"P"_s : u"A"_s;
            break;
        case Tok::APLower:
            out += pm ? u"p"_s : u"a"_s;
            break;
        case Tok::AmPmLocale:
            out += pm ? locale.pmDesignator : locale.amDesignator;
            break;
        }
        // Without this test the colon in "h:mm" would hide the hour, and mm would print the month.
        if (token.kind != Tok::Literal && token.kind != Tok::DateSep && token.kind != Tok::TimeSep)
            previous = token.kind;
    }
    return out;
}

} // namespace zem
