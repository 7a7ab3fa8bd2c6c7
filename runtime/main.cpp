#include "ZEMMain.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    // Copied before QApplication exists: it takes its own options (-style, --geometry, ...) out of
    // argv, and here the whole tail is the scene path.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // Options of the program's own (--help, --version) would be recognised here, before the tail
    // is taken as a path.

    QApplication app(argc, argv);
    zem::ZEMMain::setUpApplication();
    zem::ZEMMain::setCommandLine(zem::ZEMMain::commandLineFromArguments(arguments));

    zem::ZEMMain::StartDesktop();
    // Ending the program before the event loop runs would be lost, so a start that left no window
    // ends here.
    if (!zem::ZEMMain::otherWindowOpen(nullptr))
        return 1;
    return app.exec();
}
