/*
 * Samples machine state from procfs, sysfs and statvfs into one set of values that grows from call
 * to call. A call to sample checks per source whether the last reading is still fresh, then runs
 * that source's reader, which fetches the file through read, parses it and stores either a value
 * or a failure text. Processor and network readers also keep the counters of their last successful
 * reading, since their results are differences between two readings. Battery and thermal readers
 * remember what an earlier folder scan found, so a normal reading touches just the files that
 * change.
 */
#include "platform/system/SystemSampler.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// A source read this recently is not read again: windows ticking at one boundary share a reading.
constexpr qint64 kFreshMs = 500;
// More than any /proc or /sys file these sources read holds (/proc/stat of a large machine included).
constexpr qsizetype kMaxFileBytes = 4 * 1024 * 1024;
// A machine without a battery or a thermal zone is looked at again this seldom: they rarely come.
constexpr qint64 kRescanMs = 30'000;

QString failure(const QString& path, int error)
{
    // Both texts go in with one arg call, so a "%2" inside the path itself is not taken for a
    // placeholder.
    return u"%1 cannot be read: %2"_s.arg(path, qt_error_string(error));
}

QString malformed(const QString& path)
{
    return u"%1 does not hold what it should"_s.arg(path);
}

// The whitespace-separated fields of one line.
QList<QByteArrayView> fieldsOf(QByteArrayView line)
{
    // The fields are views into the caller's line, so the bytes behind it must outlive the list.
    QList<QByteArrayView> fields;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            fields.append(line.sliced(start, i - start));
    }
    return fields;
}

// Gives nothing unless the whole text is a number that fits, which lets each caller choose between
// a default of 0 and a failure.
std::optional<quint64> unsignedOf(QByteArrayView text)
{
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<double> doubleOf(QByteArrayView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Calls visit with each line, without its end, until it returns false.
template<typename Visit> void forEachLine(QByteArrayView text, Visit visit)
{
    qsizetype start = 0;
    while (start < text.size()) {
        // A last line without a newline ends at the end of the text and is visited like the
        // others.
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (!visit(text.sliced(start, end - start)))
            return;
        start = end + 1;
    }
}

// "thermal_zone12" comes after "thermal_zone9".
int zoneNumber(const QString& folder)
{
    return QStringView(folder).mid(12).toInt();
}

} // namespace

// Closes the descriptors that read left open. The sampler owns them.
SystemSampler::~SystemSampler()
{
    for (const int fd : std::as_const(m_open))
        ::close(fd);
}

SystemSampler::SystemSampler(const QString& root, DiskReader disks) : m_disks(std::move(disks))
{
    // Paths passed to pathOf begin with a slash, so the root must not end with one: "/" becomes ""
    // and "/tmp/copy/" becomes "/tmp/copy", giving "/proc/stat" and "/tmp/copy/proc/stat".
    m_prefix = root;
    while (m_prefix.endsWith(u'/'))
        m_prefix.chop(1);
    if (!m_disks)
        m_disks = &SystemSampler::statvfsDiskSpace;
    m_clock.start();
}

SystemReading<DiskSpace> SystemSampler::statvfsDiskSpace(const QString& path)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return SystemReading<DiskSpace>::failed(
            u"The file system of %1 cannot be measured: %2"_s.arg(path, qt_error_string(errno)));
    // The block counts are in units of f_frsize. A file system that leaves it 0 is measured by
    // f_bsize instead.
    const quint64 unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    DiskSpace space;
    space.total = quint64(fs.f_blocks) * unit;
    // Free is what an ordinary user may still write (f_bavail), while used is counted from
    // f_bfree, which includes blocks reserved for root. Used and free can therefore add up to less
    // than total.
    space.free = quint64(fs.f_bavail) * unit;
    // The counts are unsigned, so the min keeps a free count above the block count from wrapping
    // the difference to a huge number.
    space.used = quint64(fs.f_blocks - std::min(fs.f_blocks, fs.f_bfree)) * unit;
    return {space, {}};
}

const SystemValues& SystemSampler::sample(const SystemNeeds& needs)
{
    return sample(needs, m_clock.elapsed());
}

// Decides and records in one step: when it returns true, readAt already holds nowMs, so the caller
// must do the reading. The time is set before the outcome is known, which means a source that
// fails is not retried within the interval either.
bool SystemSampler::due(std::optional<qint64>& readAt, qint64 nowMs) const
{
    // With a reading at 1000, a call at 1499 reuses it and one at 1500 reads again. A time earlier
    // than the last reading counts as due, so a clock that went back cannot freeze a source.
    if (readAt && nowMs - *readAt < kFreshMs && nowMs >= *readAt)
        return false;
    readAt = nowMs;
    return true;
}

// The result refers to the sampler's own values: the next call changes them in place, and sources
// not asked for now keep what they held before.
const SystemValues& SystemSampler::sample(const SystemNeeds& needs, qint64 nowMs)
{
    if (needs.has(SystemNeeds::Cpu) && due(m_cpuAt, nowMs))
        readCpu();
    if (needs.has(SystemNeeds::Memory) && due(m_memoryAt, nowMs))
        readMemory();
    if (needs.has(SystemNeeds::Net) && due(m_netAt, nowMs))
        readNet(nowMs);
    if (needs.has(SystemNeeds::Battery) && due(m_batteryAt, nowMs))
        readBattery(nowMs);
    if (needs.has(SystemNeeds::Uptime) && due(m_uptimeAt, nowMs))
        readUptime();
    if (needs.has(SystemNeeds::Load) && due(m_loadAt, nowMs))
        readLoad();
    if (needs.has(SystemNeeds::Host) && due(m_hostAt, nowMs))
        m_values.host = readLine(u"/proc/sys/kernel/hostname"_s);
    // Neither can change while the program runs: read until read once.
    if (needs.has(SystemNeeds::Kernel) && !m_values.kernel.value)
        m_values.kernel = readLine(u"/proc/sys/kernel/osrelease"_s, false);
    if (needs.has(SystemNeeds::User) && !m_values.user.value)
        readUser();
    for (const QString& path : needs.diskPaths) {
        // The table holds plain times, so a missing entry is turned into an empty optional. A
        // default of 0 would look like a reading at time 0 and hold back the first one.
        std::optional<qint64> at = m_diskAt.contains(path) ? std::optional(m_diskAt.value(path)) : std::nullopt;
        if (!due(at, nowMs))
            continue;
        m_diskAt.insert(path, *at);
        // Counted here because the disk reader does not go through read or list, which count for
        // the other sources.
        ++m_filesRead;
        m_values.disks.insert(path, m_disks(path));
    }
    for (const QString& zone : needs.zones) {
        std::optional<qint64> at = m_zoneAt.contains(zone) ? std::optional(m_zoneAt.value(zone)) : std::nullopt;
        if (!due(at, nowMs))
            continue;
        m_zoneAt.insert(zone, *at);
        m_values.thermal.insert(zone, readZone(zone, nowMs));
    }
    return m_values;
}

// Returns the whole content, or nothing with the reason in *error, which is left alone on success.
// The descriptor table is keyed by the relative path, so repeated calls for one file must spell it
// the same way.
std::optional<QByteArray> SystemSampler::read(const QString& relative, QString* error, bool keepOpen)
{
    const QString path = pathOf(relative);
    ++m_filesRead;
    // A file of /proc or /sys read again from its start tells the state now: files read every second
    // stay open, which saves most of a reading's cost.
    int fd = m_open.value(relative, -1);
    const bool wasOpen = fd >= 0;
    // O_CLOEXEC keeps these long-lived descriptors out of programs the process may start, and
    // O_NONBLOCK keeps the open from waiting.
    if (!wasOpen)
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = failure(path, errno);
        return std::nullopt;
    }
    // They tell no size: read until the end.
    if (m_buffer.isEmpty())
        m_buffer.resize(16 * 1024);
    // The buffer is kept between calls and grows by doubling from 16 KiB. At the limit the loop
    // stops and hands back what has been read so far.
    qsizetype used = 0;
    int readError = 0;
    for (;;) {
        if (used == m_buffer.size()) {
            if (m_buffer.size() >= kMaxFileBytes)
                break;
            m_buffer.resize(m_buffer.size() * 2);
        }
        // pread takes its offset from used, so a descriptor kept from an earlier call starts at 0
        // again without a seek, and its own file position never matters.
        const ssize_t got = ::pread(fd, m_buffer.data() + used, size_t(m_buffer.size() - used), off_t(used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // The error is saved at once because the close below may change errno. A result of 0
            // is the end of the file, not an error.
            readError = got < 0 ? errno : 0;
            break;
        }
        used += got;
    }
    // A file that stopped answering (a battery taken out) is opened anew next time.
    if (readError || !keepOpen) {
        ::close(fd);
        // Dropping the entry must go with the close: the number could later be given to another
        // file, and a stale entry would then read that one.
        m_open.remove(relative);
    } else if (!wasOpen) {
        m_open.insert(relative, fd);
    }
    if (readError) {
        *error = failure(path, readError);
        return std::nullopt;
    }
    // The result is a copy because the next read overwrites the buffer, and readBattery holds two
    // results at the same time.
    return QByteArray(m_buffer.constData(), used);
}

// An empty list alone is no failure: *error is set only when the folder itself is not there. Names
// come in text order, so "thermal_zone10" precedes "thermal_zone2" until readZone sorts them.
QStringList SystemSampler::list(const QString& relative, QString* error)
{
    ++m_filesRead;
    const QDir folder(pathOf(relative));
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    if (names.isEmpty() && !folder.exists())
        *error = failure(folder.path(), ENOENT);
    return names;
}

// Reads a file that holds a single value. Surrounding white space, such as the closing newline, is
// trimmed, and a file with nothing else in it is a failure rather than an empty value.
SystemReading<QString> SystemSampler::readLine(const QString& relative, bool keepOpen)
{
    QString error;
    const std::optional<QByteArray> data = read(relative, &error, keepOpen);
    if (!data)
        return SystemReading<QString>::failed(error);
    const QString line = QString::fromUtf8(data->trimmed());
    if (line.isEmpty())
        return SystemReading<QString>::failed(malformed(pathOf(relative)));
    return {line, {}};
}

// Turns the counters, which grow from boot on, into the busy share since the last successful
// reading. A failure returns before m_cpuBefore is replaced, so the next success covers the longer
// interval.
void SystemSampler::readCpu()
{
    const QString file = u"/proc/stat"_s;
    QString error;
    const std::optional<QByteArray> data = read(file, &error);
    if (!data) {
        m_values.cpu = SystemReading<std::vector<double>>::failed(error);
        return;
    }
    // "cpu" for all cores, then "cpu0", "cpu1", ...: user nice system idle iowait irq softirq steal.
    std::vector<CpuTimes> now;
    forEachLine(*data, [&](QByteArrayView line) {
        if (!line.startsWith("cpu"))
            return now.empty(); // the processor lines come first
        const QList<QByteArrayView> fields = fieldsOf(line);
        CpuTimes times;
        // Stops after steal: the guest fields behind it are already contained in user and nice and
        // would be counted twice.
        for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
            const quint64 value = unsignedOf(fields[i]).value_or(0);
            times.total += value;
            if (i != 4 && i != 5) // idle and iowait are not busy
                times.busy += value;
        }
        const QByteArrayView name = fields.isEmpty() ? QByteArrayView() : fields[0];
        // Index 0 is the total of all cores and core n sits at n + 1, so "cpu" gives 0 and "cpu3"
        // gives 4. SystemText looks cores up by the same rule.
        const std::size_t index = name == "cpu" ? 0 : std::size_t(name.sliced(3).toUInt() + 1);
        // Cores that are off line have no line, which leaves gaps in the numbers. The resize fills
        // them with zero counters, and they show 0 percent.
        if (now.size() <= index)
            now.resize(index + 1);
        now[index] = times;
        return true;
    });
    // Without the line for all cores, or with nothing counted in it, there is no total to show.
    if (now.empty() || now[0].total == 0) {
        m_values.cpu = SystemReading<std::vector<double>>::failed(malformed(pathOf(file)));
        return;
    }
    std::vector<double> percent(now.size(), 0.0);
    for (std::size_t i = 0; i < now.size(); ++i) {
        const CpuTimes before = i < m_cpuBefore.size() ? m_cpuBefore[i] : CpuTimes{};
        // Counters that went back (a core taken off line and back) count from nothing.
        const bool forward = now[i].total >= before.total && now[i].busy >= before.busy;
        const quint64 total = forward ? now[i].total - before.total : now[i].total;
        const quint64 busy = forward ? now[i].busy - before.busy : now[i].busy;
        // From busy 100 of total 1000 to busy 150 of total 1200, the core was busy 50 of 200,
        // which is 25 percent. When no time was counted in between, the result is 0 instead of a
        // division by zero.
        percent[i] = total ? 100.0 * double(busy) / double(total) : 0.0;
    }
    m_cpuBefore = std::move(now);
    m_values.cpu = {std::move(percent), {}};
}

void SystemSampler::readMemory()
{
    const QString file = u"/proc/meminfo"_s;
    QString error;
    const std::optional<QByteArray> data = read(file, &error);
    if (!data) {
        m_values.memory = SystemReading<MemoryInfo>::failed(error);
        return;
    }
    // The lines it needs, in kB; read every second, so without a table of every line.
    static constexpr QByteArrayView keys[] = {"MemTotal", "MemAvailable", "MemFree", "Buffers",
                                              "Cached",   "SwapTotal",    "SwapFree"};
    // The order must match keys, since k indexes both the names and the values found.
    enum { Total, Available, Free, Buffers, Cached, SwapTotal, SwapFree, Count };
    std::array<std::optional<quint64>, Count> kib;
    forEachLine(*data, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        for (std::size_t k = 0; colon > 0 && k < Count; ++k) {
            // The whole name is compared, so "SwapCached" is not taken for "Cached".
            if (line.first(colon) != keys[k])
                continue;
            const QList<QByteArrayView> fields = fieldsOf(line.sliced(colon + 1));
            if (!fields.isEmpty())
                kib[k] = unsignedOf(fields[0]);
            break;
        }
        return true;
    });
    // Only these three are required. The available memory can be estimated from other lines, and
    // the swap lines hold 0 on a machine without swap.
    if (!kib[Total] || !kib[SwapTotal] || !kib[SwapFree]) {
        m_values.memory = SystemReading<MemoryInfo>::failed(malformed(pathOf(file)));
        return;
    }
    MemoryInfo memory;
    memory.total = *kib[Total] * 1024;
    // Kernels before 3.14 have no estimate of their own.
    memory.available =
        kib[Available].value_or(kib[Free].value_or(0) + kib[Buffers].value_or(0) + kib[Cached].value_or(0)) * 1024;
    // Both this limit and the one for swapFree keep the later unsigned subtractions, total minus
    // available and swapTotal minus swapFree, from wrapping.
    memory.available = std::min(memory.available, memory.total);
    memory.swapTotal = *kib[SwapTotal] * 1024;
    memory.swapFree = std::min(*kib[SwapFree] * 1024, memory.swapTotal);
    m_values.memory = {memory, {}};
}

void SystemSampler::readNet(qint64 nowMs)
{
    const QString file = u"/proc/net/dev"_s;
    QString error;
    const std::optional<QByteArray> data = read(file, &error);
    if (!data) {
        m_values.net = SystemReading<QHash<QString, NetRate>>::failed(error);
        return;
    }
    // Two heading lines, then "name: rx_bytes packets errs drop fifo frame compressed multicast tx_bytes ...".
    QHash<QString, NetCounters> now;
    forEachLine(*data, [&](QByteArrayView line) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return true;
        const QList<QByteArrayView> fields = fieldsOf(line.sliced(colon + 1));
        const QString name = QString::fromUtf8(line.first(colon).trimmed());
        // The bytes sent are the ninth number, fields[8], so a shorter line cannot be used.
        if (fields.size() < 9 || name.isEmpty() || name.contains(u'|'))
            return true;
        now.insert(name, NetCounters{unsignedOf(fields[0]).value_or(0), unsignedOf(fields[8]).value_or(0)});
        return true;
    });
    if (now.isEmpty() && !data->contains(':')) {
        m_values.net = SystemReading<QHash<QString, NetRate>>::failed(malformed(pathOf(file)));
        return;
    }
    // Measured from the last successful reading, which is also the one m_netBefore belongs to.
    // Going from 1,000,000 to 3,048,000 bytes in 2 seconds gives 1,024,000 bytes per second.
    const double seconds = double(nowMs - m_netBeforeAt) / 1000.0;
    QHash<QString, NetRate> rates;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        NetRate rate;
        const auto before = m_netBefore.constFind(it.key());
        // A new interface, or counters that started again, show 0 until the next reading.
        if (before != m_netBefore.cend() && seconds > 0) {
            if (it->received >= before->received)
                rate.down = double(it->received - before->received) / seconds;
            if (it->sent >= before->sent)
                rate.up = double(it->sent - before->sent) / seconds;
        }
        rates.insert(it.key(), rate);
    }
    // Counters and their time are replaced together, or the next rate would divide by the wrong
    // interval. An interface that is gone drops out here and counts as new if it returns.
    m_netBefore = std::move(now);
    m_netBeforeAt = nowMs;
    m_values.net = {std::move(rates), {}};
}

// Tries the battery found earlier first and scans the folder only when there is none or it no
// longer answers. The first battery in name order that tells both charge and state is used.
void SystemSampler::readBattery(qint64 nowMs)
{
    const QString folder = u"/sys/class/power_supply"_s;
    const auto readIn = [this](const QString& battery) -> std::optional<BatteryInfo> {
        QString error;
        const std::optional<QByteArray> capacity = read(battery + u"/capacity"_s, &error);
        const std::optional<QByteArray> status = capacity ? read(battery + u"/status"_s, &error) : std::nullopt;
        bool ok = false;
        const int percent = capacity ? capacity->trimmed().toInt(&ok) : 0;
        if (!status || !ok)
            return std::nullopt;
        return BatteryInfo{true, std::clamp(percent, 0, 100), QString::fromUtf8(status->trimmed())};
    };
    if (!m_batteryFolder.isEmpty()) {
        if (const std::optional<BatteryInfo> info = readIn(m_batteryFolder)) {
            m_values.battery = {*info, {}};
            return;
        }
        m_batteryFolder.clear();
        // Clearing the scan time lets the search below run in this same call instead of waiting
        // out the rescan interval.
        m_batteryScanAt.reset();
    }
    // Between scans the last answer, no battery or a failure, stays in m_values.
    if (m_batteryScanAt && nowMs - *m_batteryScanAt < kRescanMs && nowMs >= *m_batteryScanAt)
        return;
    m_batteryScanAt = nowMs;
    // Without the folder, or without a battery in it, the machine has none.
    QString noFolder;
    std::optional<QString> unreadable;
    for (const QString& name : list(folder, &noFolder)) {
        const QString supply = folder + u'/' + name;
        QString ignored;
        // Read only during a scan, so the file is not kept open. The same goes for the scope
        // below.
        const std::optional<QByteArray> type = read(supply + u"/type"_s, &ignored, false);
        if (!type || type->trimmed() != "Battery")
            continue;
        // A mouse's or a headset's battery is not the machine's.
        if (const std::optional<QByteArray> scope = read(supply + u"/scope"_s, &ignored, false);
            scope && scope->trimmed() == "Device")
            continue;
        if (const std::optional<BatteryInfo> info = readIn(supply)) {
            m_batteryFolder = supply;
            m_values.battery = {*info, {}};
            return;
        }
        // Only the first such battery is named, and only if no later one answers.
        if (!unreadable)
            unreadable = u"the battery %1 does not tell its charge and state"_s.arg(pathOf(supply));
    }
    if (unreadable)
        m_values.battery = SystemReading<BatteryInfo>::failed(*unreadable);
    else
        m_values.battery = {BatteryInfo{false, 0, {}}, {}};
}

// Finds a zone by its folder or its type, or takes the lowest numbered one for an empty name. When
// several zones share a type, the lowest number wins.
SystemReading<ThermalZone> SystemSampler::readZone(const QString& name, qint64 nowMs)
{
    const QString folder = u"/sys/class/thermal"_s;
    // A zone looked for in vain is looked for again now and then: drivers load late.
    const bool rescanDue = !m_zoneScanAt || nowMs - *m_zoneScanAt >= kRescanMs || nowMs < *m_zoneScanAt;
    // The list is built on first use, after a zone stopped answering, or at most once per rescan
    // interval while a wanted zone is missing.
    if (!m_zoneFolders || (m_zoneMissing && rescanDue)) {
        m_zoneScanAt = nowMs;
        m_zoneMissing = false;
        m_zoneListError.clear();
        QStringList zones;
        for (const QString& entry : list(folder, &m_zoneListError)) {
            if (entry.startsWith(u"thermal_zone"))
                zones.append(entry);
        }
        std::sort(zones.begin(), zones.end(),
                  [](const QString& a, const QString& b) { return zoneNumber(a) < zoneNumber(b); });
        m_zoneFolders = zones;
    }
    for (const QString& zone : *m_zoneFolders) {
        const QString path = folder + u'/' + zone;
        // Types are read once per folder and kept. One that cannot be read is stored as empty, and
        // its zone can still be found by folder name.
        if (!m_zoneTypes.contains(zone)) {
            QString ignored;
            m_zoneTypes.insert(
                zone, QString::fromUtf8(read(path + u"/type"_s, &ignored, false).value_or(QByteArray()).trimmed()));
        }
        const QString type = m_zoneTypes.value(zone);
        if (!name.isEmpty() && name != zone && name != type)
            continue;
        QString error;
        const std::optional<QByteArray> temp = read(path + u"/temp"_s, &error);
        bool ok = false;
        // The kernel gives thousandths of a degree: 45500 becomes 45.5. Values below zero are
        // valid, hence the signed number.
        const qint64 millidegrees = temp ? temp->trimmed().toLongLong(&ok) : 0;
        if (!temp || !ok) {
            // Zones come and go with their drivers: look for them again next time.
            m_zoneFolders.reset();
            // The loop walks the list that was just reset, so zone no longer refers to anything
            // and the function must return without using it. The path is a separate copy.
            m_zoneTypes.clear();
            return SystemReading<ThermalZone>::failed(temp ? malformed(pathOf(path + u"/temp"_s)) : error);
        }
        return {ThermalZone{zone, type, double(millidegrees) / 1000.0}, {}};
    }
    // Lets a later call scan again once the interval has passed. Until then the same list is
    // searched, at no cost in file reads.
    m_zoneMissing = true;
    if (!m_zoneListError.isEmpty())
        return SystemReading<ThermalZone>::failed(m_zoneListError);
    const QString what = name.isEmpty() ? u"no thermal zone"_s : u"no thermal zone named %1"_s.arg(name);
    return SystemReading<ThermalZone>::failed(u"%1 holds %2"_s.arg(pathOf(folder), what));
}

// Takes the first number, the seconds since boot. The second one in the file is not used.
void SystemSampler::readUptime()
{
    const QString file = u"/proc/uptime"_s;
    QString error;
    const std::optional<QByteArray> data = read(file, &error);
    const QList<QByteArrayView> fields = data ? fieldsOf(QByteArrayView(*data).trimmed()) : QList<QByteArrayView>();
    const std::optional<double> seconds = fields.isEmpty() ? std::nullopt : doubleOf(fields[0]);
    if (!seconds || *seconds < 0)
        m_values.uptime = SystemReading<double>::failed(data ? malformed(pathOf(file)) : error);
    else
        m_values.uptime = {*seconds, {}};
}

// All three averages must parse before any is stored, so a label never mixes new and old ones.
void SystemSampler::readLoad()
{
    const QString file = u"/proc/loadavg"_s;
    QString error;
    const std::optional<QByteArray> data = read(file, &error);
    const QList<QByteArrayView> fields = data ? fieldsOf(QByteArrayView(*data).trimmed()) : QList<QByteArrayView>();
    std::array<double, 3> load{};
    for (std::size_t i = 0; i < load.size(); ++i) {
        const std::optional<double> value =
            qsizetype(i) < fields.size() ? doubleOf(fields[qsizetype(i)]) : std::nullopt;
        if (!value) {
            m_values.load = SystemReading<std::array<double, 3>>::failed(data ? malformed(pathOf(file)) : error);
            return;
        }
        load[i] = *value;
    }
    m_values.load = {load, {}};
}

void SystemSampler::readUser()
{
    const QString file = u"/proc/self/status"_s;
    QString error;
    const std::optional<QByteArray> data = read(file, &error, false);
    std::optional<uid_t> uid;
    if (data) {
        forEachLine(*data, [&](QByteArrayView line) {
            if (!line.startsWith("Uid:"))
                return true;
            // The line lists the real, effective, saved and file system ids in that order, so the
            // first field is the real user.
            const QList<QByteArrayView> fields = fieldsOf(line.sliced(4));
            if (!fields.isEmpty())
                if (const std::optional<quint64> value = unsignedOf(fields[0]))
                    uid = uid_t(*value);
            return false;
        });
    }
    if (!uid) {
        m_values.user = SystemReading<QString>::failed(data ? malformed(pathOf(file)) : error);
        return;
    }
    // The name comes from the user database, as the C library looks it up; a user without an entry
    // (a container's) is shown by number.
    passwd entry{};
    passwd* found = nullptr;
    // The entry's strings lie in this buffer, so the name is copied into a QString before it goes.
    // An entry too large for it makes the lookup fail, and the number is shown.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(*uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        m_values.user = {QString::fromLocal8Bit(found->pw_name), {}};
    else
        m_values.user = {QString::number(*uid), {}};
}

} // namespace zem
