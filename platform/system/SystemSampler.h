#pragma once

#include "platform/system/SystemNeeds.h"
#include "platform/system/SystemValues.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zem {

// Reads the machine's state for System Info labels from /proc, /sys and statvfs only: it never
// starts a process or a shell. It reads only what it is asked for, and a source read within the last
// half second is not read again, so the windows of one process that tick at the same second share one
// reading. Rates (processor, network) are over the interval since the source was read before; the
// first processor reading is the average since boot, the first network rate 0.
class SystemSampler {
public:
    using DiskReader = std::function<SystemReading<DiskSpace>(const QString& path)>;

    // root: the folder that holds proc/ and sys/: "/" for this machine, a copy for tests. disks: how a
    // path's file system is measured; statvfs when empty.
    explicit SystemSampler(const QString& root = QStringLiteral("/"), DiskReader disks = {});
    ~SystemSampler();
    SystemSampler(const SystemSampler&) = delete;
    SystemSampler& operator=(const SystemSampler&) = delete;

    // Reads what needs asks for, and gives every value read so far. nowMs: a steady clock in
    // milliseconds, for tests; the other form takes the sampler's own.
    const SystemValues& sample(const SystemNeeds& needs);
    const SystemValues& sample(const SystemNeeds& needs, qint64 nowMs);
    const SystemValues& values() const { return m_values; }

    // Files and folders read so far: what tests look at to see that nothing else was read.
    int filesRead() const { return m_filesRead; }

    static SystemReading<DiskSpace> statvfsDiskSpace(const QString& path);

private:
    struct CpuTimes {
        quint64 busy = 0;
        quint64 total = 0;
    };
    struct NetCounters {
        quint64 received = 0;
        quint64 sent = 0;
    };

    bool due(std::optional<qint64>& readAt, qint64 nowMs) const;
    // The file's content now. keepOpen: it is read again each second, so it stays open.
    std::optional<QByteArray> read(const QString& relative, QString* error, bool keepOpen = true);
    QStringList list(const QString& relative, QString* error);
    QString pathOf(const QString& relative) const { return m_prefix + relative; }

    void readCpu();
    void readMemory();
    void readNet(qint64 nowMs);
    void readBattery(qint64 nowMs);
    SystemReading<ThermalZone> readZone(const QString& name, qint64 nowMs);
    void readUptime();
    void readLoad();
    void readUser();
    SystemReading<QString> readLine(const QString& relative, bool keepOpen = true);

    QString m_prefix; // the root without its trailing "/": "" for "/"
    DiskReader m_disks;
    QElapsedTimer m_clock;
    SystemValues m_values;
    int m_filesRead = 0;
    QHash<QString, int> m_open; // descriptors of the files read each second, by relative path
    QByteArray m_buffer;

    std::optional<qint64> m_cpuAt, m_memoryAt, m_netAt, m_batteryAt, m_uptimeAt, m_loadAt, m_hostAt;
    QHash<QString, qint64> m_diskAt;
    QHash<QString, qint64> m_zoneAt;
    std::vector<CpuTimes> m_cpuBefore;
    QHash<QString, NetCounters> m_netBefore;
    qint64 m_netBeforeAt = 0;
    QString m_batteryFolder; // found once, looked for again when it stops answering
    std::optional<qint64> m_batteryScanAt;
    std::optional<QStringList> m_zoneFolders; // thermal_zone0, thermal_zone1, ... in number order
    QHash<QString, QString> m_zoneTypes;      // by folder
    std::optional<qint64> m_zoneScanAt;
    bool m_zoneMissing = false; // a zone asked for was not there at the last look
    QString m_zoneListError;
};

} // namespace zem
