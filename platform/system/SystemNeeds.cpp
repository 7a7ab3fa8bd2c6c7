/*
 * Collects what system patterns need read: a bit mask of sources, and lists of disk paths and
 * zones without duplicates, in the order first met. Adding never removes anything, so needs can be
 * merged repeatedly.
 */
#include "platform/system/SystemNeeds.h"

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
        // Disks and thermal zones are read one by one, as their tokens name them.
        const SystemSource source = systemTokenInfo(*part.token).source;
        // Disk and Thermal set no bit in sources; only the lists record them.
        if (source == SystemSource::Disk)
            addOnce(diskPaths, part.argument);
        else if (source == SystemSource::Thermal)
            addOnce(zones, part.argument);
        else
            sources |= 1u << unsigned(source);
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
