// How often time/date captions can change, and the clock that wakes for them.
#include "scene/DateTimeFormat.h"
#include "sceneview/CaptionClock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {
// Builds on the C locale so the results don't depend on the machine's regional settings. The
// caller picks the time format because patterns such as ttttt, and the empty pattern, take their
// period from it.
DateTimeLocale fixedLocale(const QString& timeFormat)
{
    DateTimeLocale locale = DateTimeLocale::fromQLocale(QLocale::c());
    locale.timeFormat = timeFormat;
    locale.shortDateFormat = u"M/d/yy"_s;
    return locale;
}
} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. The period and
// boundary tests call plain functions, while the last three run a real clock and so need the event
// loop and real time.
class tst_CaptionClock : public QObject {
    Q_OBJECT
private slots:
    void periodOfPattern_data();
    void periodOfPattern();
    void nextChangeIsTheNextBoundary_data();
    void nextChangeIsTheNextBoundary();
    void ticksJustAfterEachSecond();
    void stoppedClockNeverTicks();
    void changeOfTimeZoneTicksAtOnce();
};

void tst_CaptionClock::periodOfPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<CaptionPeriod>("period");
    const QString withSeconds = u"h:mm:ss AP"_s;
    const QString withoutSeconds = u"h:mm AP"_s;
    QTest::newRow("hh:mm:ss") << u"hh:mm:ss"_s << withSeconds << CaptionPeriod::Second;
    QTest::newRow("h:nn") << u"h:nn"_s << withSeconds << CaptionPeriod::Minute;
    QTest::newRow("hh:mm AM/PM") << u"hh:mm AM/PM"_s << withSeconds << CaptionPeriod::Minute;
    QTest::newRow("hh a/p") << u"hh a/p"_s << withSeconds << CaptionPeriod::Hour;
    // An mm that could be month or minute is expected to count as the shorter period, so a caption
    // showing minutes can't go stale. The cost is some needless wake-ups.
    QTest::newRow("dd/mm/yyyy: mm may be the minute") << u"dd/mm/yyyy"_s << withSeconds << CaptionPeriod::Minute;
    QTest::newRow("dddd d yyyy") << u"dddd d yyyy"_s << withSeconds << CaptionPeriod::Day;
    QTest::newRow("ddddd {y}") << u"ddddd {y}"_s << withSeconds << CaptionPeriod::Day;
    QTest::newRow("ww q") << u"ww q"_s << withSeconds << CaptionPeriod::Day;
    QTest::newRow("ttttt with seconds") << u"ttttt"_s << withSeconds << CaptionPeriod::Second;
    // The same pattern gives Second or Minute depending only on whether the locale's time format
    // has seconds. The two empty-pattern rows below expect the same split.
    QTest::newRow("ttttt without seconds") << u"ttttt"_s << withoutSeconds << CaptionPeriod::Minute;
    QTest::newRow("empty: general form") << QString() << withSeconds << CaptionPeriod::Second;
    QTest::newRow("empty without seconds") << QString() << withoutSeconds << CaptionPeriod::Minute;
    QTest::newRow("no tokens") << u"{xx} -- !"_s << withSeconds << CaptionPeriod::Never;
    // Quoting isn't taken into account: the s inside quotes outweighs the d outside, giving Second
    // rather than Day.
    QTest::newRow("quoted s still counts") << u"\"s\" d"_s << withSeconds << CaptionPeriod::Second;
}

void tst_CaptionClock::periodOfPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, timeFormat);
    QFETCH(CaptionPeriod, period);
    QCOMPARE(captionPeriod(pattern, fixedLocale(timeFormat)), period);
}

void tst_CaptionClock::nextChangeIsTheNextBoundary_data()
{
    QTest::addColumn<CaptionPeriod>("period");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("next");
    QTest::newRow("second") << CaptionPeriod::Second << u"2024-03-05T10:20:30.400Z"_s << u"2024-03-05T10:20:31.000Z"_s;
    // The result must lie strictly after now. Returning 30.000 for an input of 30.000 would make a
    // clock wake again at once.
    QTest::newRow("on a second") << CaptionPeriod::Second << u"2024-03-05T10:20:30.000Z"_s
                                 << u"2024-03-05T10:20:31.000Z"_s;
    QTest::newRow("minute") << CaptionPeriod::Minute << u"2024-03-05T10:20:30.400Z"_s << u"2024-03-05T10:21:00.000Z"_s;
    // Hour and Day are capped at the next quarter hour, so 10:20:30 gives 10:30 and not 11:00.
    QTest::newRow("hour: a quarter at most")
        << CaptionPeriod::Hour << u"2024-03-05T10:20:30.000Z"_s << u"2024-03-05T10:30:00.000Z"_s;
    QTest::newRow("day: a quarter at most")
        << CaptionPeriod::Day << u"2024-03-05T10:50:00.000Z"_s << u"2024-03-05T11:00:00.000Z"_s;
}

void tst_CaptionClock::nextChangeIsTheNextBoundary()
{
    QFETCH(CaptionPeriod, period);
    QFETCH(QString, now);
    QFETCH(QString, next);
    QCOMPARE(nextCaptionChange(QDateTime::fromString(now, Qt::ISODateWithMs), period).toUTC(),
             QDateTime::fromString(next, Qt::ISODateWithMs));
    // Never yields an invalid date, so callers must check validity before working out a delay.
    // This doesn't depend on the row.
    QVERIFY(!nextCaptionChange(QDateTime::currentDateTimeUtc(), CaptionPeriod::Never).isValid());
}

void tst_CaptionClock::ticksJustAfterEachSecond()
{
    CaptionClock clock;
    QVERIFY(!clock.isActive());
    QList<qint64> ticks;
    connect(&clock, &CaptionClock::timeout, this,
            [&] { ticks.append(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch()); });
    clock.setPeriod(CaptionPeriod::Second);
    clock.start();
    QVERIFY(clock.isActive());
    // Waiting this way keeps the event loop running, which lets the timer fire. Two second
    // boundaries pass in about two seconds, so the timeout leaves room to spare.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 5000);
    // Each tick comes after its boundary and well within 100 ms of it (a busy machine may add some).
    for (const qint64 at : ticks)
        QVERIFY2(at % 1000 < 100, qPrintable(QString::number(at % 1000)));
    // Catches two ticks for one boundary. With each tick under 100 ms late, neighbouring seconds
    // are at least 901 ms apart, as with 1.099 and 2.000.
    QVERIFY(ticks[1] - ticks[0] >= 900);
}

void tst_CaptionClock::stoppedClockNeverTicks()
{
    CaptionClock clock;
    QSignalSpy ticks(&clock, &CaptionClock::timeout);
    clock.start();
    clock.stop();
    QVERIFY(!clock.isActive());
    QVERIFY(!clock.nextTick().isValid());
    // Longer than one second, so at least one whole-second boundary passes while the clock is
    // stopped.
    QTest::qWait(1200);
    QCOMPARE(ticks.size(), 0);
}

void tst_CaptionClock::changeOfTimeZoneTicksAtOnce()
{
    QTemporaryDir dir;
    const QString zone = dir.filePath(u"localtime"_s);
    QFile file(zone);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("TZif zone one");
    file.close();
    // The clock is given a temporary file as its zone file, so the test can replace it without
    // touching the system's own.
    CaptionClock clock(nullptr, zone);
    clock.setPeriod(CaptionPeriod::Day); // no boundary comes within seconds, bar a quarter hour
    QSignalSpy ticks(&clock, &CaptionClock::timeout);
    clock.start();
    QTest::qWait(200);
    // Ticks seen so far are set aside, so only one that follows the replacement can satisfy the
    // final check.
    const qsizetype before = ticks.size();
    // The zone file is replaced, as a change of time zone does.
    QFile::remove(zone);
    // The old file was removed first, so this creates a new file at the same path instead of
    // rewriting the old one in place.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("TZif zone two, longer");
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > before, 3000);
}

QTEST_MAIN(tst_CaptionClock)
#include "tst_captionclock.moc"
