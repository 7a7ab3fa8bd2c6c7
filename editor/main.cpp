#include "Designmode.h"
#include "EditorApp.h"
#include "ProgramControl.h"
#include "TerminationSignal.h"
#include "frmIntro.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // QApplication takes its own options out of argv; the scene path is the whole original tail.
    const QString tail = zem::commandLineTail(argc, argv);
    QApplication app(argc, argv);
    zem::setUpEditorApplication(app);

    zem::frmIntro intro(tail);
    zem::onTerminationSignal(&app, [&intro] {
        if (zem::Designmode* designmode = intro.designmode())
            designmode->close();
        else
            zem::EndProgram(0);
    });
    // Started from the event loop, so that ending the program works the same from every path.
    QTimer::singleShot(0, &intro, [&intro] { intro.Form_Load(); });
    return app.exec();
}
