#include "platform/system/SystemNeeds.h"

#include "scene/SystemPattern.h"

namespace zem {

namespace {

void addOnce(QStringList& list, const QString& value)
{
    if (!list.contains(value))
        list.append(value);
}

} // namespace

void SystemNeeds::add(const SystemPattern& pattern)
{
    for (const SystemPatternPart& part : pattern.parts) {
        if (!part.token)
            continue;
        switch (*part.token) {
        case SystemToken::Cpu:
            sources |= Cpu;
            break;
        case SystemToken::MemUsed:
        case SystemToken::MemTotal:
        case SystemToken::MemPercent:
        case SystemToken::SwapUsed:
        case SystemToken::SwapTotal:
        case SystemToken::SwapPercent:
            sources |= Memory;
            break;
        case SystemToken::DiskFree:
        case SystemToken::DiskUsed:
        case SystemToken::DiskPercent:
            addOnce(diskPaths, part.argument);
            break;
        case SystemToken::NetDown:
        case SystemToken::NetUp:
            sources |= Net;
            break;
        case SystemToken::BatteryPercent:
        case SystemToken::BatteryState:
            sources |= Battery;
            break;
        case SystemToken::Temp:
            addOnce(zones, part.argument);
            break;
        case SystemToken::Uptime:
            sources |= Uptime;
            break;
        case SystemToken::Load:
            sources |= Load;
            break;
        case SystemToken::Host:
            sources |= Host;
            break;
        case SystemToken::User:
            sources |= User;
            break;
        case SystemToken::Kernel:
            sources |= Kernel;
            break;
        }
    }
}

void SystemNeeds::add(const SystemNeeds& other)
{
    sources |= other.sources;
    for (const QString& path : other.diskPaths)
        addOnce(diskPaths, path);
    for (const QString& zone : other.zones)
        addOnce(zones, zone);
}

} // namespace zem
