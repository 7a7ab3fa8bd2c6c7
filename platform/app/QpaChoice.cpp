/*
 * Picks X11 or Wayland from four environment variables and carries the choice out through the
 * process environment. decide works only on the snapshot it is given, so it can be tried with
 * made-up values; applyToProcess feeds it the real ones. The outcome returned there has to be kept
 * and handed to restoreForChildren later.
 */
#include "platform/app/QpaChoice.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// QT_QPA_PLATFORM may list fallbacks ("wayland;xcb"); Qt tries the first one first.
bool namesWayland(const QString& qpaPlatform)
{
    // "xcb;wayland" gives "xcb" and is not Wayland, while the prefix match also accepts
    // "wayland-egl".
    const QString first = qpaPlatform.section(u';', 0, 0).trimmed();
    return first.startsWith(u"wayland"_s, Qt::CaseInsensitive);
}

} // namespace

QpaChoice::Environment QpaChoice::Environment::current()
{
    Environment env;
    env.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    env.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    env.display = qEnvironmentVariable("DISPLAY");
    env.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    return env;
}

QpaChoice::Outcome QpaChoice::decide(const Environment& env)
{
    // Qt treats an empty QT_QPA_PLATFORM as unset, and so do we.
    if (!env.qpaPlatform.trimmed().isEmpty())
        return namesWayland(env.qpaPlatform) ? Outcome::WaylandOnly : Outcome::Keep;
    const bool wayland =
        env.sessionType.trimmed().compare(u"wayland"_s, Qt::CaseInsensitive) == 0 || !env.waylandDisplay.isEmpty();
    if (!wayland)
        return Outcome::Keep;
    // An empty DISPLAY means there is no X server to connect to, so xcb could not start.
    return env.display.isEmpty() ? Outcome::WaylandOnly : Outcome::UseXcb;
}

QString QpaChoice::waylandNotice(const QString& program)
{
    return program + u": running on Wayland without XWayland: window positions stored in scene files "
                     u"cannot be honoured."_s;
}

QpaChoice::Outcome QpaChoice::applyToProcess(const QString& program)
{
    const Outcome outcome = decide(Environment::current());
    if (outcome == Outcome::UseXcb) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
    } else if (outcome == Outcome::WaylandOnly) {
        const QByteArray line = waylandNotice(program).toLocal8Bit() + '\n';
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
    }
    return outcome;
}

void QpaChoice::restoreForChildren(Outcome applied)
{
    // UseXcb is decided only when the variable was unset or blank, so removing it loses no
    // platform the user chose.
    if (applied == Outcome::UseXcb)
        qunsetenv("QT_QPA_PLATFORM");
}

} // namespace zem
