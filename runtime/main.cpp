#include "platform/app/FirstPaintReport.h"
#include "platform/app/QpaChoice.h"
#include "platform/power/LogindPowerBackend.h"
#include "platform/settings/InfoOptions.h"
#include "platform/settings/UserFolders.h"
#include "platform/shell/ProcessShellBackend.h"
#include "runtime/RuntimeContext.h"
#include "runtime/SceneTray.h"
#include "runtime/ZEMMain.h"

#include <QApplication>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

QString helpText()
{
    return u"Usage: ZEMDSK [SCENE-FILE]\n"
           u"Show a ZEM Desktop scene file in its own borderless window.\n"
           u"\n"
           u"Everything after the program name is the path of the scene file, taken as it\n"
           u"stands: not trimmed, not split, quotes kept. Without it, the default scene\n"
           u"stored in the settings is shown, or a dialog asks for one.\n"
           u"\n"
           u"  --help       Show this help and exit.\n"
           u"  --version    Show the version and exit.\n"
           u"These two count only as the whole command line; anything more makes a path.\n"
           u"\n"
           u"Settings: $XDG_CONFIG_HOME/ZEMDSK.conf (~/.config/ZEMDSK.conf); the default scene\n"
           u"of users who have chosen none: /etc/xdg/ZEMDSK.conf.\n"
           u"Error log: Errlog beside the program, or $XDG_STATE_HOME/ZEMDSK/Errlog\n"
           u"(~/.local/state/ZEMDSK/Errlog) when that folder cannot be written.\n"_s;
}

} // namespace

int main(int argc, char** argv)
{
    // Copied before QApplication exists: it takes its own options (-style, --geometry, ...) out of
    // argv, and here the whole tail is the scene path.
    const QStringList arguments = zem::ZEMMain::argumentsFromArgv(argc, argv);
    zem::settleHomeFolder();

    // Answered before anything else, so that they need no display.
    if (zem::InfoOptions::handle(zem::ZEMMain::commandLineFromArguments(arguments),
                                 u"ZEMDSK "_s + zem::ZEMMain::applicationVersion(), helpText()))
        return 0;
    const zem::QpaChoice::Outcome platform = zem::QpaChoice::applyToProcess(u"ZEMDSK"_s);

    QApplication app(argc, argv);
    zem::QpaChoice::restoreForChildren(platform);
    zem::ZEMMain::setUpApplication();
    zem::reportFirstPaintWhenAsked();

    // Declared after the application, so gone before it: the menu host, the font worker and the bus
    // connection end while Qt still stands. The power backend reaches the system bus only when the
    // shut-down dialog first asks it.
    zem::ProcessShellBackend shell;
    zem::LogindPowerBackend power;
    zem::RuntimeContext context(shell, power);
    zem::ZEMMain& zemMain = context.zemMain();
    zemMain.setCommandLine(zem::ZEMMain::commandLineFromArguments(arguments));
    zemMain.allowFontSetUp();

    zemMain.StartDesktop();
    // Ending the program before the event loop runs would be lost, so a start that left no window
    // ends here.
    if (!zem::ZEMMain::otherWindowOpen(nullptr))
        return 1;
    context.tray().showIfWanted();
    return app.exec();
}
