#pragma once

#include <QDateTime>
#include <QString>

namespace zem {

struct DateTimeLocale;

// How often a time/date caption can change: the coarsest period that still catches every change.
enum class CaptionPeriod { Second, Minute, Hour, Day, Never };

// From the tokens a time/date pattern can hold. Any letter that may begin a second token (s, the
// locale's time format through ttttt, the empty pattern's general form) gives Second; when unsure it
// is finer rather than coarser. Quoted and escaped text counts as tokens too, which only errs finer.
CaptionPeriod captionPeriod(const QString& pattern, const DateTimeLocale& locale);

// The finer of two periods.
CaptionPeriod finerPeriod(CaptionPeriod a, CaptionPeriod b);

// The next moment after now at which a caption of that period can change, in local time; never
// more than a quarter of an hour ahead for the hour and the day, so that a change of the UTC offset
// (all fall on quarter hours) is caught.
QDateTime nextCaptionChange(const QDateTime& now, CaptionPeriod period);

} // namespace zem
