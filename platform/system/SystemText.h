#pragma once

#include "platform/system/SystemValues.h"
#include "scene/SystemPattern.h"

#include <QLocale>
#include <QString>

#include <functional>
#include <vector>

namespace zem {

// What a label shows for a value that cannot be read.
inline constexpr char16_t kSystemValueMissing = u'\u2013';

// A token whose value could not be read, and why.
struct MissingSystemValue {
    QString token; // as written, braces included
    QString reason;
};

// The text a System Info pattern makes from the values read: sizes and rates in three figures with
// binary units, in the locale's style ("3.2 GiB", "120 KiB/s", "512 B/s"), percentages as whole
// numbers ("12 %"). A value that
// cannot be read shows "–"; *missing, when given, gets one entry for each such token. The battery's
// tokens show nothing on a machine without one.
QString formatSystemPattern(const SystemPattern& pattern, const SystemValues& values, const QLocale& locale,
                            std::vector<MissingSystemValue>* missing = nullptr);

// The widest text the pattern can make, as width measures it: every percentage at 100 %, every size
// and rate with four digits in the largest unit it can reach, names as they are now. For sizing a
// label to its text.
QString widestSystemText(const SystemPattern& pattern, const SystemValues& values, const QLocale& locale,
                         const std::function<qreal(const QString&)>& width);

} // namespace zem
