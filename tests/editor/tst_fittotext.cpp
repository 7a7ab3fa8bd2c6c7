// The size a label needs for its caption, and the widest caption a time/date pattern gives.

#include "editor/FitToText.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QStaticText>
#include <QTest>
#include <QTextOption>

#include <functional>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// The size is set as a fraction, since 8.25 pt would not survive setPointSize(), which takes whole
// points.
QFont fontOf(const QString& family, double points, bool bold = false, bool italic = false)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The caption as the canvas lays it out in a box of the given width.
QSizeF laidOut(const QString& text, const QFont& font, int width)
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // Breaks between words only, so a box that is too narrow shows up as a greater height.
    option.setWrapMode(QTextOption::WordWrap);
    QStaticText layout;
    layout.setTextFormat(Qt::PlainText);
    layout.setTextOption(option);
    layout.setTextWidth(width);
    layout.setText(text);
    layout.prepare(QTransform(), font);
    return layout.size();
}

// Every moment of one day, or every day of ten years at noon: what a search may not miss.
QList<QDateTime> everySecondOfADay()
{
    QList<QDateTime> all;
    // In UTC, so no hour is skipped or repeated by a change to summer time.
    for (int s = 0; s < 86400; ++s)
        all << QDateTime(QDate(2026, 3, 5), QTime(0, 0).addSecs(s), Qt::UTC);
    return all;
}

QList<QDateTime> everyDayOfTenYears()
{
    QList<QDateTime> all;
    // Runs to the last day of 2035, which takes in the leap days of 2028 and 2032.
    for (QDate d(2026, 1, 1); d.year() < 2036; d = d.addDays(1))
        all << QDateTime(d, QTime(12, 0), Qt::UTC);
    return all;
}

} // namespace

// Checks computed sizes against an independent layout, and the caption search against trying every
// moment, so neither is tested by its own arithmetic.
class TestFitToText : public QObject {
    Q_OBJECT
private slots:
    void captionFitsOnItsLines_data();
    void captionFitsOnItsLines();
    void widestCaption_data();
    void widestCaption();
    void twipsKeepTheTopLeft();
};

void TestFitToText::captionFitsOnItsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QFont>("font");
    QTest::newRow("the default label font") << u"Open a terminal"_s << fontOf(u"DejaVu Sans"_s, 8.25);
    QTest::newRow("large bold italic serif") << u"Open a terminal"_s << fontOf(u"DejaVu Serif"_s, 20, true, true);
    // A slanted last letter can reach beyond its advance width, so a box sized by the advance
    // alone could cut it off.
    QTest::newRow("narrow face, leaning last letter")
        << u"Mail and calendar f"_s << fontOf(u"Nimbus Sans Narrow"_s, 11, false, true);
    // The height bound in the test has room for one line only, so the break must not start a
    // second.
    QTest::newRow("a line break stays on the line")
        << u"Two lines\nof a longer caption"_s << fontOf(u"DejaVu Sans"_s, 10);
}

void TestFitToText::captionFitsOnItsLines()
{
    QFETCH(QString, text);
    QFETCH(QFont, font);
    const QSize size = captionSize(text, font);
    const QFontMetricsF metrics(font);
    // At its width the caption stays on one line, and all of it lies inside the box.
    const QSizeF shown = laidOut(text, font, size.width());
    // At 100000 pixels nothing wraps, so equal heights mean that the fitted width does not wrap
    // either.
    QCOMPARE(shown.height(), laidOut(text, font, 100000).height());
    QVERIFY(shown.height() <= size.height());
    // Two lines would need about this much, so the box is held to the height of one.
    QVERIFY(size.height() < metrics.lineSpacing() + metrics.height());
    // Measures the ink and not the advance, which catches the leaning last letter.
    QVERIFY(metrics.tightBoundingRect(text).right() <= size.width());
    // No narrower than the caption, and not much wider.
    const double widest = metrics.horizontalAdvance(text);
    // Just below the caption's advance width it must wrap, which shows that the width found is
    // really needed.
    QVERIFY(laidOut(text, font, int(widest) - 1).height() > shown.height());
    QVERIFY2(size.width() <= widest + metrics.height() / 2, qPrintable(QString::number(size.width())));
}

void TestFitToText::widestCaption_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("time"); // what the search is checked against: the moments of a day, or days
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("month name") << u"mmmm"_s << english << fontOf(u"DejaVu Sans"_s, 10) << false;
    QTest::newRow("long date in German, serif italic")
        << u"dddd, d. mmmm yyyy"_s << german << fontOf(u"DejaVu Serif"_s, 12, false, true) << false;
    QTest::newRow("short names and day of the year")
        << u"ddd mmm dd \"day\" y, week ww"_s << english << fontOf(u"Nimbus Sans"_s, 9) << false;
    QTest::newRow("12-hour clock with seconds")
        << u"hh:nn:ss AM/PM"_s << english << fontOf(u"Nimbus Roman"_s, 14) << true;
    // Where digits differ in width, the widest time depends on the digits and need not be the
    // latest one.
    QTest::newRow("24-hour clock, proportional digits") << u"h:nn"_s << german << fontOf(u"URW Gothic"_s, 16) << true;
    QTest::newRow("the locale's time") << u"ttttt"_s << english << fontOf(u"DejaVu Sans"_s, 8.25, true) << true;
    // Has no date or time field, so the caption is the same at every moment.
    QTest::newRow("quoted text only") << u"\"Now\""_s << english << fontOf(u"DejaVu Sans"_s, 10) << true;
}

void TestFitToText::widestCaption()
{
    QFETCH(QString, pattern);
    QFETCH(QLocale, locale);
    QFETCH(QFont, font);
    QFETCH(bool, time);
    const DateTimeLocale names = DateTimeLocale::fromQLocale(locale);
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QDateTime& moment : time ? everySecondOfADay() : everyDayOfTenYears())
        widest = std::max(widest, metrics.horizontalAdvance(FormatDateTime(moment, pattern, names)));

    const QString found = widestTimeDateCaption(pattern, names, font, 2026);
    // Compares widths and not texts, since different captions can be equally wide.
    QCOMPARE(metrics.horizontalAdvance(found), widest);
}

void TestFitToText::twipsKeepTheTopLeft()
{
    // 94 x 15 = 1410 and 17 x 15 = 255 twips. The corner stays, even at a negative left, and the
    // old 10 by 10 size plays no part.
    QCOMPARE(fittedTwipsRect(QRectF(-300, 450, 10, 10), QSize(94, 17)), QRectF(-300, 450, 1410, 255));
    QCOMPARE(fittedTwipsRect(QRectF(0, 0, 600, 300), QSize()), std::nullopt);
    // An empty caption gives the invalid size that the line above turns into no rectangle, so an
    // item without text has nothing to be fitted to.
    QCOMPARE(captionSize(QString(), QFont()), QSize());
}

QTEST_MAIN(TestFitToText)
#include "tst_fittotext.moc"
