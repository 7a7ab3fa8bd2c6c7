#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace zem {

// What the formatter needs of a locale. Built from the system locale for the programs;
// tests build fixed ones.
struct DateTimeLocale {
    QString dateSeparator; // "/"
    QString timeSeparator; // ":"
    // Formats in QLocale's date/time pattern syntax (d, dd, ddd, dddd, M.., yy, yyyy, h, H, m, s, AP...),
    // rendered with the names below, not with any other locale's.
    QString shortDateFormat;   // "M/d/yy"
    QString longDateFormat;    // "dddd, MMMM d, yyyy"
    QString timeFormat;        // "h:mm:ss AP"
    QString amDesignator;      // "AM"
    QString pmDesignator;      // "PM"
    QStringList dayNames;      // 7 entries, Sunday first
    QStringList shortDayNames; // 7 entries, Sunday first
    QStringList monthNames;    // 12 entries, January first
    QStringList shortMonthNames;

    static DateTimeLocale fromQLocale(const QLocale& locale);
    static DateTimeLocale system();
};

// Replaces the tokens of a time/date pattern by the parts of dateTime. Any text is a valid pattern;
// the empty pattern gives the general date-and-time form (short date, a space, the time).
QString FormatDateTime(const QDateTime& dateTime, const QString& pattern, const DateTimeLocale& locale);

} // namespace zem
