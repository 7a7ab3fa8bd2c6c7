#include "sceneview/CaptionPeriod.h"

#include "scene/DateTimeFormat.h"

#include <algorithm>

namespace zem {

namespace {

CaptionPeriod periodOfFormat(const QString& format)
{
    // QLocale pattern letters: s seconds, m minutes, h/H hours, a/A/AP designators, the rest dates.
    CaptionPeriod period = CaptionPeriod::Never;
    for (const QChar c : format) {
        switch (c.unicode()) {
        case u's':
        case u'z':
        case u't':
            return CaptionPeriod::Second;
        case u'm':
            period = finerPeriod(period, CaptionPeriod::Minute);
            break;
        case u'h':
        case u'H':
        case u'a':
        case u'A':
        case u'p':
        case u'P':
            period = finerPeriod(period, CaptionPeriod::Hour);
            break;
        case u'd':
        case u'M':
        case u'y':
            period = finerPeriod(period, CaptionPeriod::Day);
            break;
        default:
            break;
        }
    }
    return period;
}

} // namespace

CaptionPeriod finerPeriod(CaptionPeriod a, CaptionPeriod b)
{
    return std::min(a, b);
}

CaptionPeriod captionPeriod(const QString& pattern, const DateTimeLocale& locale)
{
    const CaptionPeriod time = periodOfFormat(locale.timeFormat);
    const CaptionPeriod date = finerPeriod(periodOfFormat(locale.shortDateFormat), CaptionPeriod::Day);
    if (pattern.isEmpty())
        return finerPeriod(time, date);
    CaptionPeriod period = CaptionPeriod::Never;
    for (const QChar c : pattern) {
        switch (c.toLower().unicode()) {
        case u's':
            return CaptionPeriod::Second;
        case u't': // ttttt: the locale's time format
            period = finerPeriod(period, time);
            break;
        case u'n':
        case u'm': // the minute after an hour token, else the month: the minute is the safe reading
            period = finerPeriod(period, CaptionPeriod::Minute);
            break;
        case u'h':
        case u'a': // AM/PM, am/pm, A/P, a/p, AMPM change at noon and midnight
        case u'p':
            period = finerPeriod(period, CaptionPeriod::Hour);
            break;
        case u'd': // ddddd and dddddd are the locale's date formats
            period = finerPeriod(period, date);
            break;
        case u'w':
        case u'q':
        case u'y':
            period = finerPeriod(period, CaptionPeriod::Day);
            break;
        default:
            break;
        }
        if (period == CaptionPeriod::Second)
            return period;
    }
    return period;
}

QDateTime nextCaptionChange(const QDateTime& now, CaptionPeriod period)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    const auto nextMultiple = [ms](qint64 step) { return QDateTime::fromMSecsSinceEpoch((ms / step + 1) * step); };
    switch (period) {
    case CaptionPeriod::Second:
        return nextMultiple(1000);
    case CaptionPeriod::Minute:
        // Every UTC offset in use is a whole number of minutes.
        return nextMultiple(60'000);
    case CaptionPeriod::Hour:
    case CaptionPeriod::Day: {
        const QDateTime local = now.toLocalTime();
        QDateTime boundary(local.date(), QTime(local.time().hour(), 0));
        boundary =
            period == CaptionPeriod::Hour ? boundary.addSecs(3600) : QDateTime(local.date().addDays(1), QTime(0, 0));
        const QDateTime quarter = nextMultiple(15 * 60'000);
        return boundary.isValid() && boundary > now ? std::min(boundary, quarter) : quarter;
    }
    case CaptionPeriod::Never:
        break;
    }
    return {};
}

} // namespace zem
