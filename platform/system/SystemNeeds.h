#pragma once

#include "scene/SystemPattern.h"

#include <QStringList>

namespace zem {

// Which sources a set of System Info patterns reads: a sampler reads these and nothing else.
struct SystemNeeds {
    // The sources read whole: /proc/stat, /proc/meminfo (memory and swap), /proc/net/dev,
    // /sys/class/power_supply, /proc/uptime, /proc/loadavg, /proc/sys/kernel/hostname, /proc/self/status
    // with the user database, /proc/sys/kernel/osrelease.
    enum Source : unsigned {
        Cpu = 1u << unsigned(SystemSource::Cpu),
        Memory = 1u << unsigned(SystemSource::Memory),
        Net = 1u << unsigned(SystemSource::Net),
        Battery = 1u << unsigned(SystemSource::Battery),
        Uptime = 1u << unsigned(SystemSource::Uptime),
        Load = 1u << unsigned(SystemSource::Load),
        Host = 1u << unsigned(SystemSource::Host),
        User = 1u << unsigned(SystemSource::User),
        Kernel = 1u << unsigned(SystemSource::Kernel),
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
