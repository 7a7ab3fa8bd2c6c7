// Loads one scene file in the editor, every outside effect replaced, closes it again (which writes
// the layout back) and prints on stdout, as one JSON object, whether it loaded, its background
// colour, and the message boxes of loading and of closing.
#include "editor/Designmode.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: robust_editor_probe SCENE\n");
        return 2;
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    EditorTestEnvironment::setUp();
    QJsonObject result;
    EditorTestContext test;
    test.context().ScenePath = QString::fromLocal8Bit(argv[1]);
    {
        Designmode d(test.context());
        const bool loaded = d.Form_Load();
        result[u"opened"_s] = loaded;
        if (loaded) {
            d.showOnScreen();
            result[u"background"_s] = d.backgroundColour().name();
            d.grab();
        }
        result[u"messages"_s] = takeMessages();
        d.close();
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
