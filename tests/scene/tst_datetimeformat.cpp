/*
 * Checks FormatDateTime, which renders a date and time by a pattern and a DateTimeLocale, and
 * DateTimeLocale::fromQLocale, which fills such a locale from Qt's data. Most cases are rows of
 * one table run against a hand-filled US locale, so the results do not depend on the system's
 * settings. Further tests change the separators and designators, build locales from QLocale, and
 * feed random, huge and empty input to show that formatting copes with it.
 */
#include "scene/DateTimeFormat.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

class TestDateTimeFormat : public QObject {
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void localeSeparatorsAndDesignators();
    void fromQLocale();
    void separatorsByLocale_data();
    void separatorsByLocale();
    void anyPatternIsValid();
};

// A fixed locale like en_US, so every result below is known exactly.
static DateTimeLocale usLocale()
{
    // The three formats below are in Qt's notation, where M is the month and AP the designator.
    // The patterns under test are another language, in which m can be either month or minute.
    DateTimeLocale l;
    l.dateSeparator = u"/"_s;
    l.timeSeparator = u":"_s;
    l.shortDateFormat = u"M/d/yy"_s;
    l.longDateFormat = u"dddd, MMMM d, yyyy"_s;
    l.timeFormat = u"h:mm:ss AP"_s;
    l.amDesignator = u"AM"_s;
    l.pmDesignator = u"PM"_s;
    // The list starts with Sunday at index 0, whereas QDate::dayOfWeek counts Monday as 1 and
    // Sunday as 7.
    l.dayNames =
        QStringList{u"Sunday"_s, u"Monday"_s, u"Tuesday"_s, u"Wednesday"_s, u"Thursday"_s, u"Friday"_s, u"Saturday"_s};
    l.shortDayNames = QStringList{u"Sun"_s, u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s};
    l.monthNames = QStringList{u"January"_s, u"February"_s, u"March"_s,     u"April"_s,   u"May"_s,      u"June"_s,
                               u"July"_s,    u"August"_s,   u"September"_s, u"October"_s, u"November"_s, u"December"_s};
    l.shortMonthNames = QStringList{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"May"_s, u"Jun"_s,
                                    u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Oct"_s, u"Nov"_s, u"Dec"_s};
    return l;
}

static QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

void TestDateTimeFormat::patterns_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const QDateTime afternoon = at(1998, 7, 26, 14, 5, 9); // a Sunday
    QTest::newRow("hh:mm:ss") << afternoon << u"hh:mm:ss"_s << u"14:05:09"_s;
    // The hour is printed before the designator is reached, so the clock has to be settled from
    // the whole pattern: 14 becomes 02.
    QTest::newRow("hh:mm AM/PM") << afternoon << u"hh:mm AM/PM"_s << u"02:05 PM"_s;
    // The designator keeps the case of the pattern: a/p gives p here and A/P gives P below.
    QTest::newRow("hh:mm a/p") << afternoon << u"hh:mm a/p"_s << u"02:05 p"_s;
    QTest::newRow("hh:mm:ss am/pm") << afternoon << u"hh:mm:ss am/pm"_s << u"02:05:09 pm"_s;
    QTest::newRow("hh:mm A/P") << afternoon << u"hh:mm A/P"_s << u"02:05 P"_s;
    // n is the minute wherever it stands, unlike m, which depends on what comes before it.
    QTest::newRow("h:nn") << afternoon << u"h:nn"_s << u"14:05"_s;
    QTest::newRow("n s") << afternoon << u"n s"_s << u"5 9"_s;
    QTest::newRow("dd/mm/yyyy") << afternoon << u"dd/mm/yyyy"_s << u"26/07/1998"_s;
    // The months before July 1998 have 181 days, and 26 more make 207.
    QTest::newRow("y is the day of the year") << afternoon << u"y"_s << u"207"_s;
    QTest::newRow("d/m/y") << afternoon << u"d/m/y"_s << u"26/7/207"_s;
    // Braces are plain text, and the y between them is still a token: 31 days of January and 1
    // make 32.
    QTest::newRow("ddddd {y}") << at(1998, 2, 1) << u"ddddd {y}"_s << u"2/1/98 {32}"_s;
    QTest::newRow("dddddd") << afternoon << u"dddddd"_s << u"Sunday, July 26, 1998"_s;
    QTest::newRow("ttttt") << afternoon << u"ttttt"_s << u"2:05:09 PM"_s;
    // An empty pattern acts as the short date, a space and the time.
    QTest::newRow("empty: short date and time") << afternoon << QString() << u"7/26/98 2:05:09 PM"_s;
    QTest::newRow("names") << afternoon << u"ddd dddd mmm mmmm"_s << u"Sun Sunday Jul July"_s;
    QTest::newRow("q yy") << afternoon << u"q yy"_s << u"3 98"_s;

    // The longest token wins; what is left over starts the next token.
    QTest::newRow("seven d") << afternoon << u"ddddddd"_s << u"Sunday, July 26, 199826"_s;
    // mmmm gives July; the fifth m is a token of its own and, with no hour before it, the month
    // number 7.
    QTest::newRow("five m") << afternoon << u"mmmmm"_s << u"July7"_s;
    // yy takes two letters and gives 98, then y gives the day of the year, 207.
    QTest::newRow("three y") << afternoon << u"yyy"_s << u"98207"_s;
    QTest::newRow("three h") << afternoon << u"hhh"_s << u"1414"_s;
    QTest::newRow("four t are text") << afternoon << u"tttt"_s << u"tttt"_s;

    // m is the minute only when the nearest date or time token before it is an hour.
    QTest::newRow("m after h, through a separator") << afternoon << u"h:m"_s << u"14:5"_s;
    QTest::newRow("mm after hh, through text") << afternoon << u"hh \"h\" x mm"_s << u"14 h x 05"_s;
    // The d stands between the hour and the m, so m is the month again.
    QTest::newRow("m after d after h") << afternoon << u"h d m"_s << u"14 26 7"_s;
    QTest::newRow("m before h") << afternoon << u"m h"_s << u"7 14"_s;
    QTest::newRow("mmm after h is a month") << afternoon << u"h mmm"_s << u"14 Jul"_s;

    // The 12-hour clock, wherever the designator stands.
    QTest::newRow("midnight") << at(2001, 3, 5, 0, 30) << u"h:nn AM/PM"_s << u"12:30 AM"_s;
    // Noon stays 12 and hour 0 also prints as 12, as the row above shows, so a plain hour modulo
    // 12 is not enough.
    QTest::newRow("noon") << at(2001, 3, 5, 12, 0) << u"hh:nn am/pm"_s << u"12:00 pm"_s;
    QTest::newRow("designator first") << afternoon << u"AM/PM h"_s << u"PM 2"_s;
    QTest::newRow("AMPM uses the locale") << at(2001, 3, 5, 9, 7) << u"hh:mm AMPM"_s << u"09:07 AM"_s;
    // Not a designator: m is the minute after h, then the month; the clock stays at 24 hours.
    QTest::newRow("mixed-case designator") << afternoon << u"h Am/Pm"_s << u"14 A5/P7"_s;

    // Literals.
    QTest::newRow("backslash") << afternoon << u"\\d\\/\\h"_s << u"d/h"_s;
    QTest::newRow("quoted") << afternoon << u"\"dd/mm\" d"_s << u"dd/mm 26"_s;
    // A quote with no partner runs to the end of the pattern.
    QTest::newRow("unterminated quote") << afternoon << u"d \"mm yy"_s << u"26 mm yy"_s;
    // A backslash with nothing after it prints nothing.
    QTest::newRow("trailing backslash") << afternoon << u"d\\"_s << u"26"_s;
    QTest::newRow("empty quotes") << afternoon << u"d\"\"d"_s << u"2626"_s;
    QTest::newRow("other characters") << afternoon << u"x{}()[] Z-D"_s << u"x{}()[] Z-D"_s;
    // The escaped character is two UTF-16 units. Both must come through, and the d after them is
    // still the day, 26.
    QTest::newRow("surrogate pair after backslash") << afternoon << u"\\\U0001F600d"_s << u"\U0001F60026"_s;

    // Weeks start on Sunday; week 1 holds 1 January.
    QTest::newRow("1 Jan 2022, a Saturday") << at(2022, 1, 1) << u"ww w"_s << u"1 7"_s;
    // Week 1 of 2022 is a single day, Saturday 1 January, so the Sunday after it already opens
    // week 2.
    QTest::newRow("2 Jan 2022, a Sunday") << at(2022, 1, 2) << u"ww w"_s << u"2 1"_s;
    // 2000 began on a Saturday and had 366 days. Day 1 alone is week 1, the next 364 days fill
    // weeks 2 to 53, and the last day falls in week 54.
    QTest::newRow("31 Dec 2000, week 54") << at(2000, 12, 31) << u"ww w"_s << u"54 1"_s;
    QTest::newRow("31 Dec 2022") << at(2022, 12, 31) << u"ww y"_s << u"53 365"_s;
}

void TestDateTimeFormat::patterns()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(FormatDateTime(when, pattern, usLocale()), expected);
}

void TestDateTimeFormat::localeSeparatorsAndDesignators()
{
    DateTimeLocale l = usLocale();
    l.dateSeparator = u"."_s;
    l.timeSeparator = u"."_s;
    l.shortDateFormat = u"dd.MM.yyyy"_s;
    // The separators replace / and : in the caller's pattern only. This format is the locale's
    // own, so its colons stay although timeSeparator is a dot: 14:05:09.
    l.timeFormat = u"HH:mm:ss"_s;
    l.amDesignator = u"a.m."_s;
    l.pmDesignator = u"p.m."_s;
    const QDateTime afternoon = at(1998, 7, 26, 14, 5, 9);
    QCOMPARE(FormatDateTime(afternoon, u"dd/mm/yyyy h:nn"_s, l), u"26.07.1998 14.05"_s);
    QCOMPARE(FormatDateTime(afternoon, u"h AMPM"_s, l), u"2 p.m."_s);
    // The locale's own formats render with its names, whatever the system locale is.
    QCOMPARE(FormatDateTime(afternoon, QString(), l), u"26.07.1998 14:05:09"_s);
    // With ap in the locale's format, its hour runs on the 12-hour clock and the designator is
    // taken from pmDesignator.
    l.timeFormat = u"h:mm ap"_s;
    QCOMPARE(FormatDateTime(afternoon, u"ttttt"_s, l), u"2:05 p.m."_s);
}

void TestDateTimeFormat::fromQLocale()
{
    const DateTimeLocale us = DateTimeLocale::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(us.dateSeparator, u"/"_s);
    QCOMPARE(us.timeSeparator, u":"_s);
    // In a Qt time format t stands for the time zone, which must not end up in the rendered time.
    QVERIFY2(!us.timeFormat.contains(u't'), qPrintable(us.timeFormat));
    QCOMPARE(us.dayNames.size(), 7);
    QCOMPARE(us.dayNames.first(), u"Sunday"_s);
    QCOMPARE(us.shortDayNames.last(), u"Sat"_s);
    QCOMPARE(us.monthNames.size(), 12);
    QCOMPARE(us.shortMonthNames.at(6), u"Jul"_s);
    const QDateTime afternoon = at(1998, 7, 26, 14, 5, 9);
    QCOMPARE(FormatDateTime(afternoon, u"ddddd ttttt"_s, us), u"7/26/98 2:05:09 PM"_s);

    const DateTimeLocale de = DateTimeLocale::fromQLocale(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(de.dateSeparator, u"."_s);
    // The first 24 characters are the date (10), a space, Sonntag (7), a space and 02:05 (5). The
    // designator after them is left out of the comparison, but its effect shows in 02 instead of
    // 14.
    QCOMPARE(FormatDateTime(afternoon, u"dd/mm/yyyy dddd hh:nn AMPM"_s, de).left(24), u"26.07.1998 Sonntag 02:05"_s);
}

void TestDateTimeFormat::separatorsByLocale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("separated"); // "d/m/yy hh:mm:ss"
    QTest::addColumn<QString>("shortDate"); // "ddddd"
    // The C locale has no date separator of its own ("d MMM yyyy"): it takes en_US's, as its names are.
    // zemscene's tests check the same table through the system locale of each name.
    QTest::newRow("C") << u"C"_s << u"26/7/98 14:05:09"_s << u"26 Jul 1998"_s;
    QTest::newRow("POSIX") << u"POSIX"_s << u"26/7/98 14:05:09"_s << u"26 Jul 1998"_s;
    QTest::newRow("C.UTF-8") << u"C.UTF-8"_s << u"26/7/98 14:05:09"_s << u"26 Jul 1998"_s;
    QTest::newRow("en_US") << u"en_US.UTF-8"_s << u"26/7/98 14:05:09"_s << u"7/26/98"_s;
    QTest::newRow("de_DE") << u"de_DE.UTF-8"_s << u"26.7.98 14:05:09"_s << u"26.07.98"_s;
    QTest::newRow("en_GB") << u"en_GB.UTF-8"_s << u"26/7/98 14:05:09"_s << u"26/07/1998"_s;
    QTest::newRow("fr_FR") << u"fr_FR.UTF-8"_s << u"26/7/98 14:05:09"_s << u"26/07/1998"_s;
}

void TestDateTimeFormat::separatorsByLocale()
{
    QFETCH(QString, name);
    QFETCH(QString, separated);
    QFETCH(QString, shortDate);
    const DateTimeLocale locale = DateTimeLocale::fromQLocale(QLocale(name));
    const QDateTime afternoon = at(1998, 7, 26, 14, 5, 9);
    // Both meanings of m occur here: after d it is the month, 7, and after hh the minute, 05.
    QCOMPARE(FormatDateTime(afternoon, u"d/m/yy hh:mm:ss"_s, locale), separated);
    QCOMPARE(FormatDateTime(afternoon, u"ddddd"_s, locale), shortDate);
}

void TestDateTimeFormat::anyPatternIsValid()
{
    // Whatever a scene file holds as a pattern must format without failing.
    const DateTimeLocale l = usLocale();
    const QDateTime when = at(2024, 2, 29, 23, 59, 59);
    // The letters of the tokens, both separators, a backslash, a quote, braces, a space and a
    // plain x, so that tokens, escapes and literals get mixed.
    const QString alphabet = u"dwmqyhnst/:\\\"AMPamp{} x"_s;
    // The fixed seed gives the same patterns on each run, so a failure can be repeated.
    QRandomGenerator random(1234);
    for (int round = 0; round < 2000; ++round) {
        QString pattern;
        // The bound is exclusive: lengths run from 0 to 23, which includes the empty pattern.
        const int length = random.bounded(24);
        for (int i = 0; i < length; ++i)
            pattern += alphabet.at(random.bounded(int(alphabet.size())));
        // The result is dropped, as there is no expected text; the call only has to return.
        FormatDateTime(when, pattern, l);
    }
    // 200000 letters split into 33333 tokens of six and a dd. Each long date is "Thursday,
    // February 29, 2024", 27 characters, so the result has 899993.
    const QString huge = FormatDateTime(when, QString(200000, u'd'), l);
    QVERIFY(huge.size() > 200000);
    // Nothing to format and nothing to name: still no failure.
    QVERIFY(FormatDateTime(QDateTime(), u"dddd mmmm ww y AMPM ttttt"_s, DateTimeLocale()).size() > 0);
    // A pattern that is nothing but a lone backslash gives an empty string.
    QCOMPARE(FormatDateTime(when, u"\\"_s, l), QString());
}

QTEST_GUILESS_MAIN(TestDateTimeFormat)
#include "tst_datetimeformat.moc"
