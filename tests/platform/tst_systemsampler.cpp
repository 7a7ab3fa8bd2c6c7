// The System Info sampler and the texts it gives, from copies of /proc and /sys files in
// tests/data/sysinfo/machine (the sampler takes its root folder as a parameter).
#include "platform/system/SystemSampler.h"
#include "platform/system/SystemText.h"
#include "tests/support/SystemFixture.h"

#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Shared by several tests, so none may write there; ratesOverTheInterval() changes files and works
// on a copy.
const QString kMachine = test::systemFixtureRoot();
// 64 bits wide, so that 100 * kGiB does not overflow an int.
constexpr quint64 kGiB = quint64(1) << 30;

// "/" has 100 GiB, 70 in use and 25 free for users (5 kept for root); nothing else can be measured.
SystemReading<DiskSpace> fixedDisks(const QString& path)
{
    if (path == u"/")
        return {DiskSpace{100 * kGiB, 25 * kGiB, 70 * kGiB}, {}};
    return SystemReading<DiskSpace>::failed(u"The file system of %1 cannot be measured"_s.arg(path));
}

// The text of a pattern after one reading of root at time ms, and what could not be read.
QString textOf(SystemSampler& sampler, const QString& pattern, qint64 ms = 0,
               std::vector<MissingSystemValue>* missing = nullptr, const QLocale& locale = QLocale::c())
{
    // The parsed pattern serves twice: it tells the sampler which sources to read, and the
    // formatter where their values go.
    const SystemPattern parsed = parseSystemPattern(pattern);
    SystemNeeds needs;
    needs.add(parsed);
    return formatSystemPattern(parsed, sampler.sample(needs, ms), locale, missing);
}

} // namespace

class TestSystemSampler : public QObject {
    Q_OBJECT
private slots:
    void eachSource_data();
    void eachSource();
    void localeStyle();
    void ratesOverTheInterval();
    void readsOnlyWhatIsAsked();
    void unreadable_data();
    void unreadable();
    void noBatteryShowsNothing_data();
    void noBatteryShowsNothing();
    void missingBatteryAndZoneAreLookedForAgain();
    void statvfsMeasuresTheFileSystem();
    void widestText();
};

void TestSystemSampler::eachSource_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");

    // The first processor reading is the average since boot: 1500 of 10000 ticks busy.
    QTest::newRow("cpu") << u"{cpu}"_s << u"15 %"_s;
    // {cpu:2} asks for a processor the fixture does not have, which gives a dash and not 0 %.
    QTest::newRow("cores") << u"{cpu:0} {cpu:1} {cpu:2}"_s << u"18 % 12 % \u2013"_s;
    QTest::newRow("memory") << u"{mem.used} of {mem.total}, {mem.percent}"_s << u"5.7 GiB of 7.6 GiB, 75 %"_s;
    QTest::newRow("swap") << u"{swap.used}/{swap.total} {swap.percent}"_s << u"1.0 GiB/2.0 GiB 50 %"_s;
    // A disk token without a path means "/". The percentage is what users see as full: 70 / (70 +
    // 25) = 73.7, shown as 74 %, not 70 of 100.
    QTest::newRow("disk") << u"{disk.free} {disk.used:/} {disk.percent}"_s << u"25.0 GiB 70.0 GiB 74 %"_s;
    QTest::newRow("disk that cannot be measured") << u"{disk.free:/home}"_s << u"\u2013"_s;
    // A rate needs two readings. Until the second, a known interface shows 0 B/s, whereas an
    // unknown one shows a dash.
    QTest::newRow("network, first reading") << u"{net.down} {net.up:eth0}"_s << u"0 B/s 0 B/s"_s;
    QTest::newRow("no such interface") << u"{net.down:eth9}"_s << u"\u2013"_s;
    // The mouse's battery (scope Device) is not the machine's.
    QTest::newRow("battery") << u"{battery.percent} {battery.state}"_s << u"87 % Charging"_s;
    // Zones in number order: thermal_zone2 comes before thermal_zone10.
    QTest::newRow("first zone") << u"{temp}"_s << u"45 \u00b0C"_s;
    // The part after the colon may be the zone's type or its folder name.
    QTest::newRow("zone by type and folder")
        << u"{temp:x86_pkg_temp} {temp:thermal_zone11}"_s << u"62 \u00b0C 38 \u00b0C"_s;
    QTest::newRow("no such zone") << u"{temp:gpu}"_s << u"\u2013"_s;
    QTest::newRow("uptime") << u"{uptime}"_s << u"2d 7:33"_s;
    QTest::newRow("load") << u"{load} | {load:1} {load:5} {load:15}"_s << u"0.52 0.58 0.59 | 0.52 0.58 0.59"_s;
    // The host and kernel come from the fixture too, so the text is the same on whatever machine
    // runs the test.
    QTest::newRow("names") << u"{user}@{host} {kernel}"_s << u"root@fixture-host 6.1.0-fixture"_s;
    // Doubled braces stand for single ones. An unknown token stays as written and is not reported
    // as missing, since the text holds no dash.
    QTest::newRow("braces and unknown tokens") << u"{{cpu}} {bogus}"_s << u"{cpu} {bogus}"_s;
}

void TestSystemSampler::eachSource()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    // A new sampler for each row, so that rates and processor load start from a first reading.
    SystemSampler sampler(kMachine, fixedDisks);
    std::vector<MissingSystemValue> missing;
    QCOMPARE(textOf(sampler, pattern, 0, &missing), text);
    // Every dash is named once, with a reason.
    QCOMPARE(qsizetype(missing.size()), text.count(kSystemValueMissing));
    for (const MissingSystemValue& value : missing) {
        QVERIFY(pattern.contains(value.token));
        QVERIFY(!value.reason.isEmpty());
    }
}

void TestSystemSampler::localeStyle()
{
    SystemSampler sampler(kMachine, fixedDisks);
    // The locale changes the decimal sign of the output; the files themselves are still read with
    // a point.
    QCOMPARE(textOf(sampler, u"{mem.total} {load:1} {disk.free}"_s, 0, nullptr, QLocale(u"de_DE"_s)),
             u"7,6 GiB 0,52 25,0 GiB"_s);
}

void TestSystemSampler::ratesOverTheInterval()
{
    QTemporaryDir folder;
    const QString root = test::copySystemFixture(folder.path());
    SystemSampler sampler(root, fixedDisks);
    const QString pattern = u"{cpu}|{cpu:0}|{net.down}|{net.up}|{net.down:eth0}|{net.down:lo}|{net.up:wlan0}"_s;
    // This reading is the baseline for the next one, so its text is dropped.
    textOf(sampler, pattern, 0);
    // Two seconds later: 150 of 500 ticks busy; eth0 received 240 KiB, lo 1 MiB (not in the sum), and
    // wlan0's counters started again.
    test::writeTestFile(root + u"/proc/stat"_s, "cpu  1100 0 550 8300 550 0 0 0 0 0\n"
                                                "cpu0 700 0 300 4000 200 0 0 0 0 0\n"
                                                "cpu1 400 0 250 4300 350 0 0 0 0 0\n"
                                                "intr 1 2 3\n");
    test::writeTestFile(
        root + u"/proc/net/dev"_s,
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
        "carrier compressed\n"
        "    lo: 1053576 10 0 0 0 0 0 0 1053576 10 0 0 0 0 0 0\n"
        "  eth0: 1245760 100 0 0 0 0 0 0 200000 50 0 0 0 0 0 0\n"
        " wlan0: 1000 80 0 0 0 0 0 0 2000 40 0 0 0 0 0 0\n");
    // eth0: 240 KiB / 2 s = 120 KiB/s. lo can still be asked for by name: 1 MiB / 2 s = 512 KiB/s.
    // wlan0's counters fell, which gives 0 and not a negative rate. For {cpu}, 1100 + 550 = 1650
    // ticks are busy against 1500 before; the fifth column, waiting for I/O, counts as idle.
    QCOMPARE(textOf(sampler, pattern, 2000), u"30 %|50 %|120 KiB/s|0 B/s|120 KiB/s|512 KiB/s|0 B/s"_s);
}

void TestSystemSampler::readsOnlyWhatIsAsked()
{
    // Declared before the sampler, whose disk function holds a reference to it.
    int measured = 0;
    SystemSampler sampler(kMachine, [&](const QString& path) {
        ++measured;
        return fixedDisks(path);
    });
    // With no needs set, not a single file is opened.
    sampler.sample(SystemNeeds{}, 0);
    QCOMPARE(sampler.filesRead(), 0);

    SystemNeeds memory;
    memory.sources = SystemNeeds::Memory;
    sampler.sample(memory, 0);
    QCOMPARE(sampler.filesRead(), 1);
    // A second window ticking at the same boundary shares the reading.
    sampler.sample(memory, 300);
    // filesRead() counts up over the sampler's whole life. A reading 300 ms old is used again; one
    // 1000 ms old is replaced.
    QCOMPARE(sampler.filesRead(), 1);
    sampler.sample(memory, 1000);
    QCOMPARE(sampler.filesRead(), 2);

    // The kernel and the user cannot change while the program runs.
    SystemNeeds names;
    names.sources = SystemNeeds::Kernel | SystemNeeds::User;
    sampler.sample(names, 2000);
    sampler.sample(names, 5000);
    // Two files more than before, both from the first of these samples; the second adds none
    // although 3000 ms have passed.
    QCOMPARE(sampler.filesRead(), 4);

    SystemNeeds disk;
    disk.add(parseSystemPattern(u"{disk.free} {disk.used:/} {disk.percent:/home}"_s));
    // The bare token and the one with "/" name the same path, which is kept once.
    QCOMPARE(disk.diskPaths, (QStringList{u"/"_s, u"/home"_s}));
    sampler.sample(disk, 6000);
    sampler.sample(disk, 6100);
    // One measurement for each of the two paths; the sample 100 ms later shares them, the failed
    // one for /home included.
    QCOMPARE(measured, 2);
    // A source that was not asked for has neither value nor error, which tells it apart from one
    // that failed.
    QVERIFY(!sampler.values().cpu.value && sampler.values().cpu.error.isEmpty());
}

void TestSystemSampler::unreadable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("reason");

    // An empty file name: the source's file is missing altogether.
    QTest::newRow("no /proc/stat") << QString() << QByteArray() << u"{cpu}"_s << u"/proc/stat cannot be read: "_s;
    QTest::newRow("no /proc/meminfo") << QString() << QByteArray() << u"{swap.percent}"_s
                                      << u"/proc/meminfo cannot be read: "_s;
    QTest::newRow("no thermal zones") << QString() << QByteArray() << u"{temp}"_s
                                      << u"/sys/class/thermal cannot be read: "_s;
    QTest::newRow("no hostname") << QString() << QByteArray() << u"{host}"_s
                                 << u"/proc/sys/kernel/hostname cannot be read: "_s;
    QTest::newRow("stat without processors")
        << u"proc/stat"_s << QByteArray("intr 1 2 3\n") << u"{cpu}"_s << u"/proc/stat does not hold what it should"_s;
    QTest::newRow("meminfo without totals") << u"proc/meminfo"_s << QByteArray("MemFree: 12 kB\n") << u"{mem.used}"_s
                                            << u"/proc/meminfo does not hold what it should"_s;
    // The first number is good and is the one asked for, yet a bad number beside it makes the
    // whole file count as unreadable.
    QTest::newRow("load that is no number") << u"proc/loadavg"_s << QByteArray("0.5 x 0.7\n") << u"{load:1}"_s
                                            << u"/proc/loadavg does not hold what it should"_s;
    QTest::newRow("empty uptime") << u"proc/uptime"_s << QByteArray("\n") << u"{uptime}"_s
                                  << u"/proc/uptime does not hold what it should"_s;
    QTest::newRow("temperature that is no number")
        << u"sys/class/thermal/thermal_zone0/temp"_s << QByteArray("hot\n") << u"{temp}"_s
        << u"/sys/class/thermal/thermal_zone0/temp does not hold what it should"_s;
    // The supply is recognised as a battery by its type file, but its charge is missing, so this
    // is an error and not a machine without a battery.
    QTest::newRow("battery without its charge") << u"sys/class/power_supply/BAT1/type"_s << QByteArray("Battery\n")
                                                << u"{battery.percent}"_s << u"the battery "_s;
    QTest::newRow("status without Uid") << u"proc/self/status"_s << QByteArray("Name:\tx\n") << u"{user}"_s
                                        << u"/proc/self/status does not hold what it should"_s;
}

void TestSystemSampler::unreadable()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, pattern);
    QFETCH(QString, reason);
    QTemporaryDir root;
    // Nothing else exists under root, so a row without a file tests a machine whose /proc and /sys
    // are absent.
    if (!file.isEmpty())
        test::writeTestFile(root.filePath(file), content);
    SystemSampler sampler(root.path(), fixedDisks);
    std::vector<MissingSystemValue> missing;
    // The text around the token must survive: the dash replaces the token and nothing more.
    QCOMPARE(textOf(sampler, u"a "_s + pattern + u" b"_s, 0, &missing), u"a \u2013 b"_s);
    QCOMPARE(missing.size(), std::size_t(1));
    // The token is reported with its braces and argument, such as {load:1}, just as the pattern
    // has it.
    QCOMPARE(missing.front().token, pattern);
    // Most reasons begin with the file's path under root; the battery's begins with words and then
    // gives the path.
    QVERIFY2(missing.front().reason.startsWith(root.path() + reason) ||
                 missing.front().reason.startsWith(reason + root.path()),
             qPrintable(missing.front().reason));
}

void TestSystemSampler::noBatteryShowsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no power supplies") << QString();
    QTest::newRow("only a mains supply") << u"sys/class/power_supply/AC/type"_s;
}

void TestSystemSampler::noBatteryShowsNothing()
{
    // A desktop machine has no battery: nothing is wrong, so nothing is named.
    QFETCH(QString, file);
    QTemporaryDir root;
    if (!file.isEmpty())
        test::writeTestFile(root.filePath(file), "Mains\n");
    SystemSampler sampler(root.path(), fixedDisks);
    std::vector<MissingSystemValue> missing;
    // Both tokens become empty text, not a dash; the brackets show that nothing stands between
    // them.
    QCOMPARE(textOf(sampler, u"[{battery.percent}{battery.state}]"_s, 0, &missing), u"[]"_s);
    QVERIFY(missing.empty());
}

void TestSystemSampler::missingBatteryAndZoneAreLookedForAgain()
{
    // Not every second (a folder listing each time), but a battery plugged in or a driver loaded later
    // shows within half a minute.
    QTemporaryDir root;
    SystemSampler sampler(root.path(), fixedDisks);
    const QString pattern = u"{battery.percent}|{temp}"_s;
    QCOMPARE(textOf(sampler, pattern, 0), u"|\u2013"_s);
    // Counted after the first search, to show below whether another one took place.
    const int looked = sampler.filesRead();
    test::writeTestFile(root.filePath(u"sys/class/power_supply/BAT0/type"_s), "Battery\n");
    test::writeTestFile(root.filePath(u"sys/class/power_supply/BAT0/capacity"_s), "55\n");
    test::writeTestFile(root.filePath(u"sys/class/power_supply/BAT0/status"_s), "Full\n");
    test::writeTestFile(root.filePath(u"sys/class/thermal/thermal_zone0/temp"_s), "30000\n");
    // The files are there by now, but the earlier finding that there is neither battery nor zone
    // still holds at 10 s, and nothing is read.
    QCOMPARE(textOf(sampler, pattern, 10'000), u"|\u2013"_s);
    QCOMPARE(sampler.filesRead(), looked);
    // After 31 s both are searched for again. The zone's file gives thousandths of a degree: 30000
    // is 30 °C.
    QCOMPARE(textOf(sampler, pattern, 31'000), u"55 %|30 \u00b0C"_s);
}

void TestSystemSampler::statvfsMeasuresTheFileSystem()
{
    QTemporaryDir folder;
    const SystemReading<DiskSpace> space = SystemSampler::statvfsDiskSpace(folder.path());
    // Stops the test when there is no value, so the lines below may dereference it.
    QVERIFY2(space.value, qPrintable(space.error));
    const QStorageInfo storage(folder.path());
    QCOMPARE(qint64(space.value->total), storage.bytesTotal());
    // Other programs may write between the two measurements, so the free space may differ by up to
    // 256 MiB; the total may not.
    QVERIFY(qAbs(qint64(space.value->free) - storage.bytesAvailable()) < 256 * 1024 * 1024);
    // Not an equality, since blocks kept for root are neither used nor free to users, like the 5
    // GiB in fixedDisks().
    QVERIFY(space.value->used + space.value->free <= space.value->total);

    const SystemReading<DiskSpace> none = SystemSampler::statvfsDiskSpace(folder.filePath(u"missing"_s));
    QVERIFY(!none.value);
    QVERIFY2(none.error.contains(folder.filePath(u"missing"_s)), qPrintable(none.error));
}

void TestSystemSampler::widestText()
{
    SystemSampler sampler(kMachine, fixedDisks);
    const SystemPattern pattern = parseSystemPattern(u"{cpu}|{battery.state}|{uptime}|{load:5}|{host}|{mem.used}"_s);
    SystemNeeds needs;
    needs.add(pattern);
    const SystemValues& values = sampler.sample(needs, 0);
    // Measured by length, with the unit's letter counting more: the largest unit wins.
    const auto width = [](const QString& text) { return text.size() + (text.contains(u'G') ? 0.5 : 0.0); };
    // Values that change are shown at their widest, not as read: 100 % instead of 15 %, and the
    // longest battery state. The host name does not vary, so the one just read is used.
    QCOMPARE(widestSystemText(pattern, values, QLocale::c(), width),
             u"100 %|Not charging|999d 23:59|88.88|fixture-host|1023 GiB"_s);
}

QTEST_MAIN(TestSystemSampler)
#include "tst_systemsampler.moc"
