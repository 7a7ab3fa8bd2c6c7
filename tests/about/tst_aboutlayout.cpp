// Both programs' about boxes are whole in every font from 8 to 14 pt, in the Fusion and Windows
// styles and in a dark palette, and have their form size at the default font. Registered once more
// with QT_SCALE_FACTOR=2 and 1.5.

#include "about/frmAbout.h"
#include "platform/graphics/Twips.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/RecordingShellBackend.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;
using layoutcheck::Look;

Q_DECLARE_METATYPE(Look)

class TestAboutLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void whole_data();
    void whole();
    void formSizeAtTheDefaultFont();

private:
    RecordingShellBackend m_shell;
};

void TestAboutLayout::initTestCase()
{
    QGuiApplication::setApplicationDisplayName(u"ZEM Desktop"_s);
    QCoreApplication::setApplicationVersion(u"1.0.11"_s);
}

void TestAboutLayout::whole_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<Look>("look");
    for (const Look& look : layoutcheck::looks()) {
        QTest::addRow("runtime %s", qPrintable(look.name())) << false << look;
        QTest::addRow("editor %s", qPrintable(look.name())) << true << look;
    }
}

void TestAboutLayout::whole()
{
    QFETCH(bool, editor);
    QFETCH(Look, look);
    layoutcheck::LookScope scope(look);
    frmAbout about(editor ? AboutVariant::editor() : AboutVariant::runtime(), m_shell);
    ZEM_VERIFY_WHOLE(&about, {});
    QCOMPARE(about.minimumSize(), about.maximumSize());
}

void TestAboutLayout::formSizeAtTheDefaultFont()
{
    layoutcheck::LookScope scope(Look{});
    for (const AboutVariant& variant : {AboutVariant::runtime(), AboutVariant::editor()}) {
        frmAbout about(variant, m_shell);
        about.show();
        layoutcheck::settle(&about);
        QCOMPARE(about.size(), twipsToPixelSize(5730, 3915));
    }
}

QTEST_MAIN(TestAboutLayout)
#include "tst_aboutlayout.moc"
