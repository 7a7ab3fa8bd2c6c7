#pragma once

#include "scene/DateTimeFormat.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zem {

// The patterns a Time/Date item can be given, in list order. Entry 4 ("ddddd") is the default.
const QStringList& timeDatePatterns();
inline constexpr int kDefaultTimeDateEntry = 4;

// A list entry: the moment formatted with the pattern, two spaces, then the pattern in parentheses.
QString timeDateEntry(const QDateTime& now, const QString& pattern, const DateTimeLocale& locale);

// The pattern of an entry: the text after its first "(" up to, not including, its last character.
// An entry without "(" gives all but its last character.
QString FormatFromEntry(const QString& entry);

} // namespace zem
