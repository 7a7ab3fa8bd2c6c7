#pragma once

#include <QStringList>

namespace zem {

struct SystemPattern;

// Which sources a set of System Info patterns reads: a sampler reads these and nothing else.
struct SystemNeeds {
    enum Source : unsigned {
        Cpu = 1u << 0,     // /proc/stat
        Memory = 1u << 1,  // /proc/meminfo, for memory and swap
        Net = 1u << 2,     // /proc/net/dev
        Battery = 1u << 3, // /sys/class/power_supply
        Uptime = 1u << 4,  // /proc/uptime
        Load = 1u << 5,    // /proc/loadavg
        Host = 1u << 6,    // /proc/sys/kernel/hostname
        User = 1u << 7,    // /proc/self/status, and the user database for the name
        Kernel = 1u << 8,  // /proc/sys/kernel/osrelease
    };
    unsigned sources = 0;
    QStringList diskPaths; // statvfs of each
    QStringList zones;     // /sys/class/thermal: zone types or folders; "" for the first zone

    void add(const SystemPattern& pattern);
    void add(const SystemNeeds& other);
    bool has(Source source) const { return (sources & source) != 0; }
    bool isEmpty() const { return sources == 0 && diskPaths.isEmpty() && zones.isEmpty(); }
    bool operator==(const SystemNeeds&) const = default;
};

} // namespace zem
