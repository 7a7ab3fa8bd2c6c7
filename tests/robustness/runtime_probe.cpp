// Opens one scene file in the runtime, every outside effect replaced, and prints on stdout what a
// user would have seen, as one JSON object: whether a window opened, its background colour, the
// message boxes, the error-log entries and the exit codes asked for.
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

#include <cstdio>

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

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: robust_runtime_probe SCENE\n");
        return 2;
    }
    // As the runtime takes its command line.
    const QString path = ZEMMain::commandLineFromArguments(ZEMMain::argumentsFromArgv(argc, argv));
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
        if (opened) {
            result[u"background"_s] = window->backgroundColour().name();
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
