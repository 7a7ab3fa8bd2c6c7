// Loads one scene file in the editor, every outside effect replaced, closes it again (which writes
// the layout back) and prints on stdout, as one JSON object, whether it loaded, its background
// colour, the message boxes of loading and of closing, and how long loading, a mouse move and the
// repaint after it took, with the memory the editor held. The path comes from the command line as
// the editor takes it, through its start form (which also upgrades and locks the file).
#include "editor/Designmode.h"
#include "editor/EditorApp.h"
#include "editor/frmIntro.h"
#include "platform/app/CommandLine.h"
#include "platform/dialogs/MessageBox.h"
#include "sceneview/SceneCanvas.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {
QJsonArray takeMessages()
{
    QJsonArray messages;
    for (const MessageBox::Record& r : MessageBox::takeRecords())
        messages.append(r.text);
    return messages;
}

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

void sendMouse(SceneCanvas* canvas, QEvent::Type type, const QPoint& at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, held, {});
    QApplication::sendEvent(canvas, &event);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: robust_editor_probe SCENE\n");
        return 2;
    }
    const QString tail = commandLineText(argumentsFromArgv(argc, argv));
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    EditorTestEnvironment::setUp();
    QJsonObject result;
    EditorTestContext test;
    {
        frmIntro intro(test.context(), tail);
        QElapsedTimer clock;
        clock.start();
        intro.Form_Load();
        result[u"loadMs"_s] = double(clock.nsecsElapsed()) / 1e6;
        Designmode* d = intro.designmode();
        result[u"opened"_s] = d != nullptr;
        if (d) {
            result[u"background"_s] = d->surface()->backgroundColour().name();
            d->grab(); // paints every element once
            // After loading, moving the pointer, and dragging the element under it with its outline,
            // and the repaint of what that changed, stay quick.
            SceneCanvas* canvas = d->canvas();
            clock.restart();
            for (const QPoint at : {QPoint(20, 20), QPoint(200, 20), QPoint(20, 200)})
                sendMouse(canvas, QEvent::MouseMove, at, Qt::NoButton);
            sendMouse(canvas, QEvent::MouseButtonPress, QPoint(20, 200), Qt::LeftButton);
            sendMouse(canvas, QEvent::MouseMove, QPoint(60, 230), Qt::LeftButton);
            result[u"moveMs"_s] = double(clock.nsecsElapsed()) / 1e6;
            clock.restart();
            canvas->paintChangesNow();
            result[u"repaintMs"_s] = double(clock.nsecsElapsed()) / 1e6;
            sendMouse(canvas, QEvent::MouseButtonRelease, QPoint(60, 230), Qt::LeftButton);
            result[u"peakRssKiB"_s] = peakRssKiB();
        }
        result[u"messages"_s] = takeMessages();
        if (d)
            d->close();
        result[u"closeMessages"_s] = takeMessages();
    }
    QJsonArray ends;
    for (int code : EditorTestEnvironment::endCalls())
        ends.append(code);
    result[u"ends"_s] = ends;
    EditorTestEnvironment::tearDown();
    std::fputs(QJsonDocument(result).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
