#include "editor/Designmode.h"
#include "editor/EditorApp.h"
#include "editor/EditorContext.h"
#include "editor/ModalPropertyDialogs.h"
#include "editor/TerminationSignal.h"
#include "editor/frmIntro.h"
#include "platform/app/CommandLine.h"
#include "platform/app/OpenFileLimit.h"
#include "platform/app/ProgramControl.h"
#include "platform/app/QpaChoice.h"
#include "platform/settings/InfoOptions.h"
#include "platform/settings/UserFolders.h"
#include "platform/shell/ProcessShellBackend.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The display, the fonts, the scene file with its journal and lock, and a few for Qt's own use.
constexpr int kOpenFilesNeeded = 64;

QString helpText()
{
    return u"Usage: ZEMEdit [SCENE-FILE]\n"
           u"Create and edit ZEM Desktop scene files.\n"
           u"\n"
           u"Everything after the program name, without leading and trailing blanks, is the\n"
           u"path of the scene file to edit; quotes are kept. Without it, a start window\n"
           u"offers to create a new scene file or to open an existing one.\n"
           u"\n"
           u"  --help       Show this help and exit.\n"
           u"  --version    Show the version and exit.\n"
           u"These two count only as the whole command line, blanks around them aside;\n"
           u"anything more makes a path.\n"
           u"  --exact-path PATH\n"
           u"               Edit PATH exactly as it is given, blanks and all (for programs that\n"
           u"               start the editor); only as the whole command line.\n"_s;
}

} // namespace

int main(int argc, char** argv)
{
    // QApplication takes its own options out of argv; the scene path is the whole original tail, or
    // the one argument of --exact-path.
    const QStringList arguments = zem::argumentsFromArgv(argc, argv);
    const std::optional<QString> exactPath = zem::exactPathArgument(arguments);
    const QString tail = exactPath.value_or(zem::commandLineText(arguments));
    zem::settleHomeFolder();
    // Without descriptors for its fonts the editor could not even show why it cannot go on.
    if (const QString tooFew = zem::makeRoomForOpenFiles(kOpenFilesNeeded, u"ZEMEdit"_s); !tooFew.isEmpty()) {
        std::fputs(tooFew.toLocal8Bit().constData(), stderr);
        return 1;
    }
    // Answered before anything else, so that they need no display.
    if (!exactPath &&
        zem::InfoOptions::handle(zem::trimSpaces(tail), u"ZEMEdit "_s + QLatin1String(zem::kEditorVersion), helpText()))
        return 0;
    const zem::QpaChoice::Outcome platform = zem::QpaChoice::applyToProcess(u"ZEMEdit"_s);
    QApplication app(argc, argv);
    zem::QpaChoice::restoreForChildren(platform);
    zem::setUpEditorApplication(app);

    zem::ModalPropertyDialogs propertyDialogs;
    zem::ProcessShellBackend shell;
    zem::EditorContext context(propertyDialogs, shell);
    zem::frmIntro intro(context, tail, nullptr, exactPath.has_value());
    zem::onTerminationSignal(&app, [&intro] {
        if (zem::Designmode* designmode = intro.designmode())
            designmode->close();
        else
            zem::endProgram(0);
    });
    // A session that ends the program another way (the session manager at logout) closes the design
    // window the normal way too, so that the layout, or the recovery file, is written.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &intro, [&intro] {
        if (zem::Designmode* designmode = intro.designmode())
            designmode->close();
    });
    // Started from the event loop, so that ending the program works the same from every path.
    QTimer::singleShot(0, &intro, [&intro] { intro.Form_Load(); });
    return app.exec();
}
