// The Run and shut-down dialogs are whole in every font from 8 to 14 pt, in the Fusion and Windows
// styles and in a dark palette. Registered once more with QT_SCALE_FACTOR=2 and 1.5.

#include "platform/dialogs/RunDialog.h"
#include "platform/dialogs/ShutdownDialog.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/RecordingPowerBackend.h"
#include "tests/support/RecordingShellBackend.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using layoutcheck::Look;

Q_DECLARE_METATYPE(Look)

class TestDialogLayout : public QObject {
    Q_OBJECT
private slots:
    void whole_data();
    void whole();
};

void TestDialogLayout::whole_data()
{
    QTest::addColumn<bool>("run");
    QTest::addColumn<Look>("look");
    for (const Look& look : layoutcheck::looks()) {
        QTest::addRow("Run %s", qPrintable(look.name())) << true << look;
        QTest::addRow("Shut Down %s", qPrintable(look.name())) << false << look;
    }
}

void TestDialogLayout::whole()
{
    QFETCH(bool, run);
    QFETCH(Look, look);
    layoutcheck::LookScope scope(look);
    if (run) {
        RecordingShellBackend shell;
        RunHistory history;
        history.remember(u"xterm -e top"_s);
        RunDialog dialog(nullptr, u"Corwath's ZEM Desktop"_s,
                         u"Locate a program, folder, document or other resource to run:"_s, shell, history);
        ZEM_VERIFY_WHOLE(&dialog, {});
    } else {
        RecordingPowerBackend power;
        ShutdownDialog dialog(power);
        ZEM_VERIFY_WHOLE(&dialog, {});
    }
}

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
