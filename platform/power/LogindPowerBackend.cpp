/*
 * Turns a power or log-off request into blocking D-Bus method calls and their replies into a bool
 * with an error text. A request first checks the bus, which is opened on first use and then kept
 * in the object. Power off and reboot need one call to the manager; log off first looks up the
 * session of this process and then ends it. All calls share one helper that sets the timeout and
 * the authorisation flag.
 */
#include "platform/power/LogindPowerBackend.h"

#include <QDBusError>
#include <QDBusObjectPath>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

const QString kService = u"org.freedesktop.login1"_s;
const QString kManagerPath = u"/org/freedesktop/login1"_s;
const QString kManager = u"org.freedesktop.login1.Manager"_s;
const QString kSession = u"org.freedesktop.login1.Session"_s;

// Long enough for someone to type a password into the polkit prompt.
constexpr int kTimeoutMs = 5 * 60 * 1000;

QString errorText(const QDBusMessage& reply)
{
    if (reply.errorMessage().isEmpty())
        return reply.errorName();
    return u"%1 (%2)"_s.arg(reply.errorMessage(), reply.errorName());
}

// Success means a method reply arrived; error replies and timeouts both count as failure. The
// error pointer may be null.
bool succeeded(const QDBusMessage& reply, QString* error)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = errorText(reply);
    return false;
}

} // namespace

LogindPowerBackend::LogindPowerBackend() = default;

LogindPowerBackend::LogindPowerBackend(const QDBusConnection& bus) : m_bus(bus) {}

// A bus given to the constructor already fills m_bus, so the system bus is then left alone.
QDBusConnection& LogindPowerBackend::bus()
{
    if (!m_bus)
        m_bus = QDBusConnection::systemBus();
    return *m_bus;
}

QDBusMessage LogindPowerBackend::call(const QString& path, const QString& interface, const QString& method,
                                      const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // Without this flag on the message the service may not start a password prompt, and an action
    // needing one is refused at once.
    message.setInteractiveAuthorizationAllowed(true);
    // BlockWithGui runs an event loop while it waits, so other slots, even another request, can
    // run before this returns.
    return bus().call(message, QDBus::BlockWithGui, kTimeoutMs);
}

bool LogindPowerBackend::request(Request request, QString* error)
{
    if (!bus().isConnected()) {
        if (error) {
            const QString reason = bus().lastError().message();
            *error = reason.isEmpty() ? u"The system bus is not available."_s
                                      : u"The system bus is not available: %1"_s.arg(reason);
        }
        return false;
    }

    switch (request) {
    case Request::PowerOff:
        return succeeded(call(kManagerPath, kManager, u"PowerOff"_s, {true}), error);
    case Request::Reboot:
        return succeeded(call(kManagerPath, kManager, u"Reboot"_s, {true}), error);
    case Request::LogOff:
        break;
    }

    // The process id goes as quint32 because the method takes an unsigned D-Bus integer; a plain
    // int would have another signature and not match.
    const QDBusMessage session =
        call(kManagerPath, kManager, u"GetSessionByPID"_s, {QVariant::fromValue(quint32(::getpid()))});
    // A failed lookup or an empty path falls through to the session id below, but a refused
    // Terminate is the final answer.
    if (session.type() == QDBusMessage::ReplyMessage && session.arguments().size() == 1) {
        const QString path = session.arguments().first().value<QDBusObjectPath>().path();
        if (!path.isEmpty())
            return succeeded(call(path, kSession, u"Terminate"_s, {}), error);
    }
    // A program started outside the session (a user service, say) still knows its session's id.
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (!id.isEmpty())
        return succeeded(call(kManagerPath, kManager, u"TerminateSession"_s, {id}), error);
    if (error)
        *error =
            session.type() == QDBusMessage::ErrorMessage ? errorText(session) : u"Your session could not be found."_s;
    return false;
}

} // namespace zem
