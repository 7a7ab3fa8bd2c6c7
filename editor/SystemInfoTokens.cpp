/*
 * Holds the fixed list of system information tokens and builds the text of a list entry from an
 * example value and its token.
 */
#include "editor/SystemInfoTokens.h"

using namespace Qt::StringLiterals;

namespace zem {

const QStringList& systemInfoTokens()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList tokens{
        u"{cpu}"_s,
        u"{cpu:0}"_s,
        u"{mem.used}"_s,
        u"{mem.total}"_s,
        u"{mem.percent}"_s,
        u"{swap.used}"_s,
        u"{swap.total}"_s,
        u"{swap.percent}"_s,
        u"{disk.free:/}"_s,
        u"{disk.used:/}"_s,
        u"{disk.percent:/}"_s,
        u"{net.down}"_s,
        u"{net.up}"_s,
        u"{battery.percent}"_s,
        u"{battery.state}"_s,
        u"{temp}"_s,
        u"{uptime}"_s,
        u"{load}"_s,
        u"{host}"_s,
        u"{user}"_s,
        u"{kernel}"_s,
    };
    return tokens;
}

QString systemInfoEntry(const QString& example, const QString& token)
{
    return example + u"  ("_s + token + u')';
}

} // namespace zem
