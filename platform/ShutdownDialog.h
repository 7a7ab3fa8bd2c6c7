#pragma once

#include <QString>

class QWidget;

namespace zem {

// What the shut-down dialog asks of the system.
class PowerBackend {
public:
    enum class Request { PowerOff, Reboot, LogOff };
    virtual ~PowerBackend() = default;
    // False with *error when the system refuses or the service is absent.
    virtual bool request(Request request, QString* error) = 0;
};

// The modal shut-down dialog: Shut down, Restart, Log off; OK and Cancel. OK asks the backend
// (systemd-logind over D-Bus by default); a refusal is reported in a message box.
void ShowShutdownDialog(QWidget* owner);

PowerBackend& powerBackend();
// nullptr restores the logind backend. Not owned. Tests must always install a fake.
void setPowerBackend(PowerBackend* backend);

} // namespace zem
