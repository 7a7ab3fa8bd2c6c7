#include "editor/TimeDateFormats.h"

using namespace Qt::StringLiterals;

namespace zem {

const QStringList& timeDatePatterns()
{
    // Stored patterns: the order is binding, because reopened items are matched against it.
    static const QStringList patterns{
        u"d/m/yy"_s,      u"dd/mm/yyyy"_s,     u"m/d/yy"_s,      u"mm/dd/yyyy"_s,
        u"ddddd"_s,       u"ddddd {y}"_s,      u"dddddd"_s,      u"y"_s,
        u"ttttt"_s,       u"hh:mm:ss"_s,       u"hh:mm"_s,       u"hh:mm:ss AMPM"_s,
        u"hh:mm AMPM"_s,  u"hh:mm:ss AM/PM"_s, u"hh:mm AM/PM"_s, u"hh:mm:ss am/pm"_s,
        u"hh:mm am/pm"_s, u"hh:mm:ss A/P"_s,   u"hh:mm A/P"_s,   u"hh:mm:ss a/p"_s,
        u"hh:mm a/p"_s,
    };
    return patterns;
}

QString timeDateEntry(const QDateTime& now, const QString& pattern, const DateTimeLocale& locale)
{
    return FormatDateTime(now, pattern, locale) + u"  ("_s + pattern + u')';
}

QString FormatFromEntry(const QString& entry)
{
    const qsizetype open = entry.indexOf(u'(');
    const qsizetype start = open + 1; // 0 when there is no "(", as a search that finds nothing gives
    const qsizetype count = entry.size() - start - 1;
    if (count <= 0)
        return QString();
    return entry.mid(start, count);
}

} // namespace zem
