#pragma once

#include <QString>

namespace zem {

// What the shut-down dialog asks of the system.
class PowerBackend {
public:
    enum class Request { PowerOff, Reboot, LogOff };
    virtual ~PowerBackend() = default;
    // False with *error when the system refuses or the service is absent.
    virtual bool request(Request request, QString* error) = 0;
};

} // namespace zem
