// "Program Defaults:" is whole in every font from 8 to 14 pt, in the Fusion and Windows styles and in
// a dark palette, and has its form size at the default font. Registered once more with
// QT_SCALE_FACTOR=2 and 1.5.

#include "platform/graphics/Twips.h"
#include "runtime/frmDefault.h"
#include "tests/runtime/RuntimeTestSupport.h"
#include "tests/support/LayoutCheck.h"

#include <QTest>

using namespace zem;
using namespace zem::test;
using layoutcheck::Look;

Q_DECLARE_METATYPE(Look)

class TestDialogLayout : public QObject {
    Q_OBJECT
private slots:
    void whole_data();
    void whole();
    void formSizeAtTheDefaultFont();
};

void TestDialogLayout::whole_data()
{
    QTest::addColumn<Look>("look");
    for (const Look& look : layoutcheck::looks())
        QTest::addRow("%s", qPrintable(look.name())) << look;
}

void TestDialogLayout::whole()
{
    QFETCH(Look, look);
    layoutcheck::LookScope scope(look);
    Fakes fakes;
    frmDefault dialog(fakes.context);
    ZEM_VERIFY_WHOLE(&dialog, {});
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestDialogLayout::formSizeAtTheDefaultFont()
{
    layoutcheck::LookScope scope(Look{});
    Fakes fakes;
    frmDefault dialog(fakes.context);
    dialog.show();
    layoutcheck::settle(&dialog);
    QCOMPARE(dialog.size(), twipsToPixelSize(3855, 1680));
}

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
