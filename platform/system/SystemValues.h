#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace zem {

// One value of the machine as read, or why it could not be read.
template<typename T> struct SystemReading {
    std::optional<T> value;
    QString error; // names the file and what is wrong, when value is nullopt

    static SystemReading failed(QString why) { return SystemReading{std::nullopt, std::move(why)}; }
};

// Bytes, from /proc/meminfo.
struct MemoryInfo {
    quint64 total = 0;
    quint64 available = 0;
    quint64 swapTotal = 0;
    quint64 swapFree = 0;
};

// Bytes of one file system, from statvfs: free is what an ordinary user may still write.
struct DiskSpace {
    quint64 total = 0;
    quint64 free = 0;
    quint64 used = 0;
};

// Bytes per second over the last interval.
struct NetRate {
    double down = 0;
    double up = 0;
};

// A machine without a battery has this with present false: nothing to show, and nothing wrong.
struct BatteryInfo {
    bool present = true;
    int percent = 0;
    QString state; // as the kernel words it: "Charging", "Discharging", "Full", "Not charging", "Unknown"
};

struct ThermalZone {
    QString folder; // thermal_zone0
    QString type;   // acpitz, x86_pkg_temp, ...
    double celsius = 0;
};

// What a sampler read last, each source as it stood when it was read.
struct SystemValues {
    SystemReading<std::vector<double>> cpu; // percent over the last interval: [0] all cores, [1 + n] core n
    SystemReading<MemoryInfo> memory;
    QHash<QString, SystemReading<DiskSpace>> disks; // by path
    SystemReading<QHash<QString, NetRate>> net;     // by interface, loopback included
    SystemReading<BatteryInfo> battery;
    QHash<QString, SystemReading<ThermalZone>> thermal; // by the name asked for; "" for the first zone
    SystemReading<double> uptime;                       // seconds
    SystemReading<std::array<double, 3>> load;          // over 1, 5 and 15 minutes
    SystemReading<QString> host;
    SystemReading<QString> user;
    SystemReading<QString> kernel;
};

} // namespace zem
