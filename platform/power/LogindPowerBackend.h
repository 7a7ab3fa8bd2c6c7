#pragma once

#include "platform/power/PowerBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>

#include <optional>

namespace zem {

// Asks systemd-logind (org.freedesktop.login1): PowerOff and Reboot on the manager, with interactive
// authorisation so that polkit may ask for a password; log off terminates the caller's own session
// (found by process id, else $XDG_SESSION_ID). While waiting, the user interface keeps painting.
class LogindPowerBackend : public PowerBackend {
public:
    // The system bus, connected on the first request only: nothing touches it before then.
    LogindPowerBackend();
    // Any other bus, for tests against a stand-in service.
    explicit LogindPowerBackend(const QDBusConnection& bus);

    bool request(Request request, QString* error) override;

private:
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments);

    QDBusConnection& bus();

    std::optional<QDBusConnection> m_bus;
};

} // namespace zem
