// Opens one scene file in the runtime, every outside effect replaced, and prints on stdout what a
// user would have seen, as one JSON object: whether a window opened, its background colour, the
// message boxes, the error-log entries and the exit codes asked for.
//   robust_runtime_probe SCENE
//   robust_runtime_probe --replace SHOWN REPLACEMENT
// The second shows SHOWN, puts a copy of REPLACEMENT in its place by renaming while it is shown, and
// reports once the window has reloaded or logged why it could not (reloads: how many succeeded).
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/dialogs/MessageBox.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "sceneview/SceneCanvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {
qint64 peakRssKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
} // namespace

// What lies beside replacement where SQLite keeps a journal or write-ahead log, when that is a FIFO
// or a link, is made beside shown too.
void copySpecialSideFiles(const std::filesystem::path& replacement, const std::filesystem::path& shown,
                          std::error_code& failed)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::filesystem::path from = replacement.string() + suffix;
        const std::filesystem::path to = shown.string() + suffix;
        const std::filesystem::file_status status = std::filesystem::symlink_status(from);
        if (status.type() == std::filesystem::file_type::fifo && ::mkfifo(to.c_str(), 0666) != 0)
            failed = std::error_code(errno, std::generic_category());
        else if (status.type() == std::filesystem::file_type::symlink)
            std::filesystem::create_symlink(std::filesystem::read_symlink(from), to, failed);
    }
}

// Renames a copy of replacement over shown and waits for the window to take note of it.
void replaceWhileShown(ZEMScene* window, test::Fakes& fakes, const char* shown, const char* replacement,
                       QJsonObject* result)
{
    const std::filesystem::path target(shown);
    const std::filesystem::path copy = target.string() + ".new";
    std::error_code failed;
    copySpecialSideFiles(replacement, target, failed);
    if (!failed)
        std::filesystem::copy_file(replacement, copy, std::filesystem::copy_options::overwrite_existing, failed);
    if (!failed)
        std::filesystem::rename(copy, target, failed);
    if (failed) {
        (*result)[u"replaceError"_s] = QString::fromStdString(failed.message());
        return;
    }
    const int logged = int(fakes.errlogEntries().size());
    QElapsedTimer clock;
    clock.start();
    QPointer<ZEMScene> alive(window);
    while (alive && alive->reloads() == 0 && fakes.errlogEntries().size() == logged && clock.elapsed() < 60000)
        QTest::qWait(20);
    (*result)[u"reloadMs"_s] = clock.elapsed();
    // A little longer, for what a second look at the file would do.
    QTest::qWait(600);
    (*result)[u"reloads"_s] = alive ? alive->reloads() : -1;
    (*result)[u"stillOpen"_s] = alive && alive->isVisible() && !alive->isClosing();
    if (alive)
        (*result)[u"background"_s] = alive->backgroundColour().name();
}

int main(int argc, char** argv)
{
    const bool replace = argc == 4 && qstrcmp(argv[1], "--replace") == 0;
    if (argc != 2 && !replace) {
        std::fprintf(stderr, "usage: robust_runtime_probe SCENE | --replace SHOWN REPLACEMENT\n");
        return 2;
    }
    // As the runtime takes its command line.
    const QStringList arguments = ZEMMain::argumentsFromArgv(argc, argv);
    const QString path = replace ? arguments[2] : ZEMMain::commandLineFromArguments(arguments);
    QApplication app(argc, argv);
    ZEMMain::setUpApplication();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QJsonObject result;
    {
        test::Fakes fakes;
        QElapsedTimer clock;
        clock.start();
        QPointer<ZEMScene> window = fakes.zemMain().OpenSceneWindow(path);
        result[u"loadMs"_s] = clock.elapsed();
        QCoreApplication::processEvents();
        test::flushDeletions();
        const bool opened = window && window->isVisible() && !window->isClosing();
        result[u"opened"_s] = opened;
        if (opened && replace) {
            replaceWhileShown(window, fakes, argv[2], argv[3], &result);
        } else if (opened) {
            result[u"background"_s] = window->backgroundColour().name();
            // Where it shows: somewhere on a screen, with room to be seen.
            const QRect at = window->frameGeometry();
            bool onScreen = false;
            for (const QScreen* screen : QGuiApplication::screens())
                onScreen =
                    onScreen || at.intersected(screen->geometry()).size().boundedTo(QSize(16, 16)) == QSize(16, 16);
            result[u"onScreen"_s] = onScreen;
            window->grab(); // paints every item once
            // After loading, a mouse move and a repaint of what it changed stay quick.
            SceneCanvas* canvas = window->canvas();
            clock.restart();
            for (const QPoint at : {QPoint(20, 20), QPoint(200, 20), QPoint(20, 200)}) {
                QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
                QApplication::sendEvent(canvas, &move);
            }
            result[u"moveMs"_s] = clock.elapsed();
            clock.restart();
            canvas->paintChangesNow();
            result[u"repaintMs"_s] = clock.elapsed();
            result[u"peakRssKiB"_s] = peakRssKiB();
        }
        QJsonArray messages;
        for (const MessageBox::Record& r : MessageBox::takeRecords())
            messages.append(r.text);
        result[u"messages"_s] = messages;
        result[u"errlog"_s] = QJsonArray::fromStringList(fakes.errlogEntries());
        QJsonArray ends;
        for (int code : fakes.endCodes)
            ends.append(code);
        result[u"ends"_s] = ends;
    }
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
