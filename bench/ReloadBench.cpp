// A real scene window following its file, offscreen: how long a reload takes, how long a committed
// write takes to show, memory across many reloads, and how many reloads a burst of writes causes.
//   zem_bench_reload SCENE.zem [RELOADS [WRITES]]
// SCENE.zem is changed in place (its background colour, and the picture path of its first picture
// item); use a copy. Prints key=value lines.
#include "platform/dialogs/MessageBox.h"
#include "platform/log/ErrorLog.h"
#include "platform/power/LogindPowerBackend.h"
#include "platform/shell/ProcessShellBackend.h"
#include "runtime/RuntimeContext.h"
#include "runtime/ZEMScene.h"
#include "scene/SceneStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

qint64 statusKiB(const char* key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// What the program's allocations hold, beside RSS: RSS also counts memory the allocator keeps
// after it was freed.
qint64 heapInUseKiB()
{
    return qint64(mallinfo2().uordblks / 1024);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One change as the editor writes it: a short transaction on a connection of its own.
class Editor {
public:
    explicit Editor(const QString& path)
    {
        Result<std::unique_ptr<SceneStore>> opened = SceneStore::open(ScenePath(path), SceneStore::Mode::ReadWrite);
        if (!opened) {
            std::fprintf(stderr, "zem_bench_reload: %s\n", qPrintable(opened.text()));
            return;
        }
        m_store = std::move(*opened);
        if (const Result<std::vector<ItemRecord>> items = m_store->readItems()) {
            for (const ItemRecord& item : *items) {
                if (item.itmPath && !item.itmPath->isEmpty() && !item.itmPicEmbedded.value_or(false)) {
                    m_key = item.key;
                    m_paths[0] = m_paths[1] = *item.itmPath;
                    break;
                }
            }
        }
    }
    bool isOpen() const { return bool(m_store); }
    // A new background colour each time; every other time the first linked picture points at a
    // file of its own, so that the reload decodes it and lets the other one go.
    void write(int n, bool withPicture)
    {
        GlobalRecord g;
        g.bgColor = QString::number(n % 0xffffff);
        (void)m_store->updateGlobal(g, {GlobalField::BGColor});
        if (withPicture && m_key) {
            ItemRecord row;
            row.itmPath = m_paths[n % 2];
            (void)m_store->updateItem(*m_key, row, {ItemField::ItmPath});
        }
    }
    void setSecondPicture(const QString& path) { m_paths[1] = path; }
    QString firstPicture() const { return m_paths[0]; }

private:
    std::unique_ptr<SceneStore> m_store;
    std::optional<qint32> m_key;
    QString m_paths[2];
};

bool waitForReload(ZEMScene* scene, int before, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (scene->reloads() == before && clock.elapsed() < timeoutMs)
        QTest::qWait(1);
    return scene->reloads() != before;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    MessageBox::setTestMode(true);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zem_bench_reload SCENE.zem [RELOADS [WRITES]]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int reloads = argc > 2 ? std::max(10, atoi(argv[2])) : 1000;
    const int writes = argc > 3 ? atoi(argv[3]) : 1000;
    QTemporaryDir logFolder;
    ErrorLog::setProgramFolderForTests(logFolder.path());
    ProcessShellBackend shell;
    LogindPowerBackend power;
    RuntimeContext context(shell, power);
    auto* scene = new ZEMScene(context);
    Editor editor(path);
    if (!editor.isOpen() || !scene->InitMe(path) || !QTest::qWaitForWindowExposed(scene, 10000)) {
        std::fprintf(stderr, "zem_bench_reload: cannot show %s\n", argv[1]);
        return 1;
    }
    if (!editor.firstPicture().isEmpty()) {
        const QString copy = editor.firstPicture() + u".second"_s;
        QFile::remove(copy);
        QFile::copy(editor.firstPicture(), copy);
        editor.setSecondPicture(copy);
    }
    QTest::qWait(300);
    std::printf("items=%zu\nrss_start_kib=%lld\nheap_start_kib=%lld\n", scene->itemTable().size(), statusKiB("VmRSS:"),
                heapInUseKiB());

    // Reloads one after the other, each after a change: time, and memory after 10 and after all.
    std::vector<double> reloadMs;
    QElapsedTimer clock;
    for (int n = 1; n <= reloads; ++n) {
        editor.write(n, true);
        clock.start();
        scene->reloadScene();
        reloadMs.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents();
        if (n == 10 || n == 100 || n % 500 == 0)
            std::printf("rss_after_%d_kib=%lld\nheap_after_%d_kib=%lld\n", n, statusKiB("VmRSS:"), n, heapInUseKiB());
    }
    std::printf("reloads_done=%d\nreload_ms=%.2f\nreload_max_ms=%.2f\n", scene->reloads(), median(reloadMs),
                *std::max_element(reloadMs.begin(), reloadMs.end()));

    // From a committed write to the window showing it, through the file watch: spaced out, so that
    // each is a burst of its own.
    QTest::qWait(400);
    std::vector<double> latencyMs;
    for (int n = 0; n < 20; ++n) {
        const int before = scene->reloads();
        clock.start();
        editor.write(n, false);
        if (!waitForReload(scene, before, 10000))
            break;
        latencyMs.push_back(clock.nsecsElapsed() / 1e6);
        QTest::qWait(300);
    }
    std::printf("latency_ms=%.1f\nlatency_max_ms=%.1f\n", median(latencyMs),
                latencyMs.empty() ? 0.0 : *std::max_element(latencyMs.begin(), latencyMs.end()));

    // A burst: writes as fast as another program can commit them, while the window runs.
    QTest::qWait(400);
    const int before = scene->reloads();
    std::atomic<bool> writing = true;
    clock.start();
    qint64 writingMs = 0;
    std::thread writer([&] {
        Editor rapid(path);
        for (int n = 0; n < writes; ++n)
            rapid.write(n, false);
        writingMs = clock.elapsed();
        writing = false;
    });
    while (writing)
        QTest::qWait(5);
    writer.join();
    QTest::qWait(1500); // the last change shows
    // The colour text is 0x00BBGGRR.
    const int last = (writes - 1) % 0xffffff;
    const bool lastShown = scene->backgroundColour() == QColor(last & 0xff, (last >> 8) & 0xff, (last >> 16) & 0xff);
    std::printf("rapid_writes=%d\nrapid_writing_ms=%lld\nrapid_reloads=%d\nrapid_last_shown=%d\n"
                "rss_after_rapid_kib=%lld\nheap_after_rapid_kib=%lld\npeak_rss_kib=%lld\n",
                writes, writingMs, scene->reloads() - before, lastShown ? 1 : 0, statusKiB("VmRSS:"), heapInUseKiB(),
                statusKiB("VmHWM:"));
    delete scene;
    return 0;
}
