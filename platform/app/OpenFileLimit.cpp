#include "platform/app/OpenFileLimit.h"

#include <sys/resource.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zem {

QString makeRoomForOpenFiles(int needed, const QString& program)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= rlim_t(needed))
        return {};
    // Up to the usual soft limit, as far as the hard one lets it.
    constexpr rlim_t kUsual = 1024;
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? std::max(kUsual, rlim_t(needed))
                                                      : std::min(limit.rlim_max, std::max(kUsual, rlim_t(needed)));
    if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0)
        limit = raised;
    if (limit.rlim_cur >= rlim_t(needed))
        return {};
    return u"%1: this run may have only %2 files open at once (the limit \"ulimit -n\" sets), and the program "
           "needs at least %3: for the display, its fonts and the scene file. Raise the limit and start it "
           "again.\n"_s.arg(program)
               .arg(qulonglong(limit.rlim_cur))
               .arg(needed);
}

} // namespace zem
