// Loads one scene file in the editor, every outside effect replaced, closes it again (which writes
// the layout back) and prints on stdout, as one JSON object, whether it loaded, its background
// colour, and the message boxes of loading and of closing. The path comes from the command line as
// the editor takes it, through its start form (which also upgrades and locks the file).
#include "editor/Designmode.h"
#include "editor/EditorApp.h"
#include "editor/frmIntro.h"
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: robust_editor_probe SCENE\n");
        return 2;
    }
    const QString tail = commandLineTail(argc, argv);
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    EditorTestEnvironment::setUp();
    QJsonObject result;
    EditorTestContext test;
    {
        frmIntro intro(test.context(), tail);
        intro.Form_Load();
        Designmode* d = intro.designmode();
        result[u"opened"_s] = d != nullptr;
        if (d) {
            result[u"background"_s] = d->backgroundColour().name();
            d->grab();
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
