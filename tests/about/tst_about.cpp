/*
 * Checks the about dialog in its runtime and editor variants: layout, texts, drawn lines, ways of
 * closing, the system information button and the settings lookup behind it. Dialogs are built with
 * a shared recording shell, so a test reads back the launch plans and message box records instead
 * of starting programs. Application name, version and PATH are process-wide, so a test that
 * changes them sets them before the dialog needs them and they are put back afterwards. The lookup
 * tests call the static GetKeyValue directly, without a dialog.
 */
#include "about/frmAbout.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/settings/Settings.h"
#include "tests/support/RecordingShellBackend.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

const QString kSettingsApp = u"ZEM Desktop"_s;

// Any name but "editor" gives the runtime variant, so a misspelt row would test that one
// unnoticed.
AboutVariant variantNamed(const QString& name)
{
    return name == u"editor"_s ? AboutVariant::editor() : AboutVariant::runtime();
}

// Finds the label by its object name. The result is null when there is none, and callers use it
// unchecked, so a renamed control crashes the test rather than failing a comparison.
QLabel* label(const frmAbout& about, const QString& name)
{
    return about.findChild<QLabel*>(name);
}

QPushButton* button(const frmAbout& about, const QString& name)
{
    return about.findChild<QPushButton*>(name);
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a test once for each row of its
// _data function, with init and cleanup around each row. The temporary folder lasts as long as the
// object, so files made for one row are still there in the next.
class TestAbout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsInPlace_data();
    void controlsInPlace();
    void textsOfEachProgram_data();
    void textsOfEachProgram();
    void versionLine_data();
    void versionLine();
    void fixedDialogInMiddleOfScreen();
    void linesAreDrawn();
    void enterAndEscapeClose();
    void modelessCopyGoesAwayWhenClosed();

    void systemInfo_data();
    void systemInfo();
    void getKeyValue_data();
    void getKeyValue();

private:
    void setPathTo(const QStringList& viewers);
    void setConfiguredCommand(const QString& command); // a null string removes it

    QTemporaryDir m_dir;
    RecordingShellBackend m_shell;
};

void TestAbout::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QGuiApplication::setApplicationDisplayName(u"ZEM Desktop"_s);
    QCoreApplication::setApplicationVersion(u"1.0.2"_s);
}

void TestAbout::init()
{
    MessageBox::setTestMode(true);
    // Taking the plans and dropping them empties the recorder, so a later count sees only what the
    // current row launched.
    m_shell.takePlans();
    m_shell.setResult(true);
}

// Runs after a failed row too, which is why versionLine can leave its own version set when a
// comparison returns early.
void TestAbout::cleanup()
{
    MessageBox::setTestMode(false);
    QCoreApplication::setApplicationVersion(u"1.0.2"_s);
}

void TestAbout::controlsInPlace_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("pixels");

    // Twips at 15 to the pixel.
    for (const QString& v : {u"runtime"_s, u"editor"_s}) {
        // Names rows after variant and control, such as "editor cmdOK", which is what a failure
        // prints. The seven calls below run for both variants and make 14 rows.
        const auto row = [&](const QString& control, const QRect& pixels) {
            QTest::addRow("%s %s", qPrintable(v), qPrintable(control)) << v << control << pixels;
        };
        row(u"Image1"_s, QRect(8, 8, 137, 201));
        row(u"Label1"_s, QRect(152, 8, 225, 33));
        row(u"lblVersion"_s, QRect(152, 52, 219, 15));
        row(u"lblDescription(0)"_s, QRect(152, 80, 227, 38));
        row(u"lblTitle"_s, QRect(8, 256, 219, 8));
        row(u"cmdSysInfo"_s, QRect(200, 224, 83, 23));
        row(u"cmdOK"_s, QRect(288, 224, 84, 23));
    }
    // The one control whose place depends on the variant: the editor's starts 8 pixels lower and
    // is 16 shorter, ending at 198 instead of 206.
    QTest::newRow("runtime lblDescription(1)") << u"runtime"_s << u"lblDescription(1)"_s << QRect(152, 120, 227, 86);
    QTest::newRow("editor lblDescription(1)") << u"editor"_s << u"lblDescription(1)"_s << QRect(152, 128, 227, 70);
}

void TestAbout::controlsInPlace()
{
    QFETCH(QString, variant);
    QFETCH(QString, control);
    QFETCH(QRect, pixels);
    frmAbout about(variantNamed(variant), m_shell);
    QWidget* widget = about.findChild<QWidget*>(control);
    // Must come before the geometry is read: QVERIFY returns from the test when the control was
    // not found.
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), pixels);
}

void TestAbout::textsOfEachProgram_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("label1");
    QTest::addColumn<QString>("description0");
    QTest::addColumn<QString>("description1");

    // The null text for the second description stands for an empty label, as QString compares null
    // and empty as equal.
    QTest::newRow("runtime") << u"runtime"_s << u"Corwath's ZEM Desktop (Runtime Module)"_s
                             << u"A neat customizable program launching thingy."_s << QString();
    QTest::newRow("editor")
        << u"editor"_s << u"Corwath's ZEM Desktop Scene Editor"_s
        << u"Application allows you to create scene files that are compatible with ZEM Desktop."_s
        << u"This release has its share of bugginess, but it's mainly in the user control and general interface "
           u"of the thing.  A lot of workarounds got implemented just to get it up and going, so expect future "
           u"improvements."_s;
}

void TestAbout::textsOfEachProgram()
{
    QFETCH(QString, variant);
    QFETCH(QString, label1);
    QFETCH(QString, description0);
    QFETCH(QString, description1);

    // A name unlike the usual one shows that the title and lblTitle follow the application's
    // display name. It is put back right after construction because a failing comparison leaves
    // the function at once; the dialog therefore has to read the name while it is being built.
    QGuiApplication::setApplicationDisplayName(u"Title Of The Program"_s);
    frmAbout about(variantNamed(variant), m_shell);
    QGuiApplication::setApplicationDisplayName(u"ZEM Desktop"_s);

    QCOMPARE(about.windowTitle(), u"About Title Of The Program"_s);
    QCOMPARE(label(about, u"Label1"_s)->text(), label1);
    QCOMPARE(label(about, u"lblDescription(0)"_s)->text(), description0);
    QCOMPARE(label(about, u"lblDescription(1)"_s)->text(), description1);
    QCOMPARE(label(about, u"lblTitle"_s)->text(), u"Title Of The Program"_s);
    QCOMPARE(button(about, u"cmdSysInfo"_s)->text(), u"&System Info..."_s);
    QCOMPARE(button(about, u"cmdOK"_s)->text(), u"OK"_s);
    for (const QString& name : {u"lblDescription(0)"_s, u"lblDescription(1)"_s})
        QCOMPARE(label(about, name)->palette().color(QPalette::WindowText), QColor(Qt::black));
    // Every text fits its fixed place, nothing cut off at the bottom.
    for (const QString& name : {u"Label1"_s, u"lblVersion"_s, u"lblDescription(0)"_s, u"lblDescription(1)"_s}) {
        const QLabel* l = label(about, name);
        // Compares the height the text needs at the label's fixed width with the height it has;
        // the label's name is the failure message.
        QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(name));
    }

    // isVisible is true only when the window is shown as well, so the visibility checks have to
    // wait for this.
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(!label(about, u"lblTitle"_s)->isVisible());
    QVERIFY(label(about, u"Label1"_s)->isVisible());
    const QPixmap picture = label(about, u"Image1"_s)->pixmap();
    // Measured in device-independent pixels, so a picture of 274 by 402 at a pixel ratio of 2 also
    // counts as 137 by 201.
    QCOMPARE(picture.deviceIndependentSize().toSize(), QSize(137, 201));
}

void TestAbout::versionLine_data()
{
    QTest::addColumn<QString>("applicationVersion");
    QTest::addColumn<QString>("shown");
    QTest::newRow("runtime") << u"1.0.2"_s << u"Version 1.0.2"_s;
    QTest::newRow("editor") << u"1.0.11"_s << u"Version 1.0.11"_s;
    // A version of two parts is filled up to three with a zero.
    QTest::newRow("two parts") << u"2.5"_s << u"Version 2.5.0"_s;
}

void TestAbout::versionLine()
{
    QFETCH(QString, applicationVersion);
    QFETCH(QString, shown);
    QCoreApplication::setApplicationVersion(applicationVersion);
    frmAbout about(AboutVariant::editor(), m_shell);
    QCOMPARE(label(about, u"lblVersion"_s)->text(), shown);
}

void TestAbout::fixedDialogInMiddleOfScreen()
{
    frmAbout about(AboutVariant::runtime(), m_shell);
    QCOMPARE(about.size(), QSize(382, 261));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    const Qt::WindowFlags flags = about.windowFlags();
    // The mask strips the hint bits, leaving just the window type to compare.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowTitleHint);

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // Centred as placed before the window frame is known; the frame may shift it by its own size.
    const QPoint screenMiddle = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint middle = about.geometry().center();
    // The distance is the horizontal plus the vertical offset: 4 across and 15 down make 19 and
    // pass, 10 and 15 make 25 and fail.
    QVERIFY2(
        (middle - screenMiddle).manhattanLength() <= 24,
        qPrintable(u"%1,%2 vs %3,%4"_s.arg(middle.x()).arg(middle.y()).arg(screenMiddle.x()).arg(screenMiddle.y())));
}

void TestAbout::linesAreDrawn()
{
    const QString shadow = systemColour(16)->name();
    const QString highlight = systemColour(20)->name();
    const QString white = u"#ffffff"_s;
    const QString grey = u"#808080"_s;
    // If the two colours were the same, the checks below could not tell the upper line from the
    // lower one.
    QVERIFY(shadow != highlight);

    frmAbout runtime(AboutVariant::runtime(), m_shell);
    const QImage r = runtime.grab().toImage();
    const auto at = [](const QImage& image, int x, int y) { return image.pixelColor(x, y).name(); };
    // Sampled below the buttons, which end at row 246, where no control or line lies. The checks
    // beside the lines rely on it, so it has to differ from both line colours.
    const QString background = at(r, 300, 250);
    QVERIFY(background != shadow && background != highlight);
    // The runtime rule is two rows: shadow at 215 from column 8 to 377, highlight at 216 from
    // column 8 to 378. The samples at its ends and just outside them pin down its length and
    // thickness.
    QCOMPARE(at(r, 8, 215), shadow);
    QCOMPARE(at(r, 200, 215), shadow);
    QCOMPARE(at(r, 377, 215), shadow);
    QCOMPARE(at(r, 8, 216), highlight);
    QCOMPARE(at(r, 378, 216), highlight); // the highlight reaches one pixel further
    QCOMPARE(at(r, 378, 215), background);
    QCOMPARE(at(r, 200, 217), background);
    QCOMPARE(at(r, 7, 216), background);

    frmAbout editor(AboutVariant::editor(), m_shell);
    const QImage e = editor.grab().toImage();
    // In the editor both rows of this rule are white.
    QCOMPARE(at(e, 200, 215), white);
    QCOMPARE(at(e, 200, 216), white);
    QCOMPARE(at(e, 200, 217), background);
    // The grey rule runs behind the picture and the description; it shows in the gaps.
    QCOMPARE(at(e, 6, 163), grey);
    // Column 148 lies between the picture, whose last column is 144, and the description, which
    // begins at 152.
    QCOMPARE(at(e, 148, 163), grey);
    QCOMPARE(at(e, 148, 162), background);
    QCOMPARE(at(e, 5, 163), background);
}

void TestAbout::enterAndEscapeClose()
{
    // Return and Enter are separate key codes, for the main keyboard and the keypad. A key closes
    // its dialog, so each gets a new one.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        frmAbout about(AboutVariant::runtime(), m_shell);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(&about, Qt::Key(key));
        QVERIFY2(!about.isVisible(), qPrintable(QString::number(key, 16)));
    }
    // OK is the one pressed by Enter, whatever has the focus apart from another button.
    frmAbout about(AboutVariant::editor(), m_shell);
    QVERIFY(button(about, u"cmdOK"_s)->isDefault());
    // Closing by key must neither launch a program nor put up a message.
    QVERIFY(m_shell.plans().isEmpty());
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestAbout::modelessCopyGoesAwayWhenClosed()
{
    // Made with new because the dialog deletes itself on closing; a local variable would then be
    // destroyed twice. The QPointer turns null when that happens.
    QPointer<frmAbout> about = new frmAbout(AboutVariant::runtime(), m_shell);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::mouseClick(button(*about, u"cmdOK"_s), Qt::LeftButton);
    // The deletion is deferred to the event loop, so the check keeps processing events until the
    // pointer is null or the time runs out.
    QTRY_VERIFY(about.isNull());
}

// Makes a new folder holding an executable stub for each name and makes it the whole of PATH. The
// counter gives bin1, bin2 and so on, so stubs from an earlier row are not found. The caller has
// to save PATH beforehand. A failed QVERIFY in here leaves only this helper, not the test that
// called it.
void TestAbout::setPathTo(const QStringList& viewers)
{
    static int round = 0;
    const QString bin = m_dir.filePath(u"bin%1"_s.arg(++round));
    QVERIFY(QDir().mkpath(bin));
    for (const QString& name : viewers) {
        QFile file(bin + u'/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        // The lookup on PATH accepts only files with execute permission, which a newly written
        // file lacks.
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    qputenv("PATH", bin.toLocal8Bit());
}

// Only a null string removes the setting; an empty or blank one is stored, which the "configured
// but empty" row depends on.
void TestAbout::setConfiguredCommand(const QString& command)
{
    if (!command.isNull()) {
        saveSetting(kSettingsApp, u"SystemInfo"_s, u"Command"_s, command);
        return;
    }
    // The store has no removal; remove the key from its file, $XDG_CONFIG_HOME/<application>.conf.
    const QString file =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kSettingsApp + u".conf"_s;
    QSettings settings(file, QSettings::IniFormat);
    settings.remove(u"SystemInfo/Command"_s);
    // Writes the removal to disk now, so that a reader opening the store separately sees it.
    settings.sync();
    QString left;
    // Reads back through the dialog's own lookup, which has to fail once the key is gone; a value
    // still found becomes the failure message.
    QVERIFY2(!frmAbout::GetKeyValue(frmAbout::HKEY_CURRENT_USER, frmAbout::kSysInfoKey, frmAbout::kSysInfoValue, left),
             qPrintable(left));
}

void TestAbout::systemInfo_data()
{
    QTest::addColumn<QString>("configured"); // null: not set
    QTest::addColumn<QStringList>("onPath"); // viewers found on PATH
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QString>("started"); // program started, relative to the PATH folder; empty: the message
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("nothing anywhere") << QString() << QStringList() << true << QString() << QStringList();
    QTest::newRow("a viewer on PATH") << QString() << QStringList{u"kinfocenter"_s} << true << u"kinfocenter"_s
                                      << QStringList();
    // hardinfo is expected although it is listed second, so the dialog's own order of preference
    // decides.
    QTest::newRow("dedicated viewer first")
        << QString() << QStringList{u"gnome-system-monitor"_s, u"hardinfo"_s} << true << u"hardinfo"_s << QStringList();
    QTest::newRow("viewer fails to start")
        << QString() << QStringList{u"hardinfo"_s} << false << QString() << QStringList();
    QTest::newRow("configured command wins")
        << u"myinfo --all \"two words\""_s << QStringList{u"myinfo"_s, u"hardinfo"_s} << true << u"myinfo"_s
        << QStringList{u"--all"_s, u"two words"_s};
    // A configured command that cannot be found ends in the message; the hardinfo on PATH is not
    // tried in its place.
    QTest::newRow("configured command missing")
        << u"nosuch-viewer"_s << QStringList{u"hardinfo"_s} << true << QString() << QStringList();
    // A single space counts as no command, so the search on PATH goes ahead.
    QTest::newRow("configured but empty")
        << u" "_s << QStringList{u"hardinfo"_s} << true << u"hardinfo"_s << QStringList();
}

void TestAbout::systemInfo()
{
    QFETCH(QString, configured);
    QFETCH(QStringList, onPath);
    QFETCH(bool, startSucceeds);
    QFETCH(QString, started);
    QFETCH(QStringList, arguments);

    const QByteArray savedPath = qgetenv("PATH");
    setPathTo(onPath);
    const QString bin = QString::fromLocal8Bit(qgetenv("PATH"));
    setConfiguredCommand(configured);
    // The helpers' failures do not stop this function by themselves, so it has to ask before going
    // on with a half-made setup.
    if (QTest::currentTestFailed())
        return;
    m_shell.setResult(startSucceeds, u"cannot execute"_s);

    frmAbout about(AboutVariant::runtime(), m_shell);
    about.show();
    QTest::mouseClick(button(about, u"cmdSysInfo"_s), Qt::LeftButton);
    // PATH and the setting are restored before the first comparison, since a failing one returns
    // and would leave them to later tests.
    qputenv("PATH", savedPath);
    setConfiguredCommand(QString());

    const QList<LaunchPlan> plans = m_shell.takePlans();
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QVERIFY(about.isVisible());
    if (started.isEmpty()) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, u"System Information Is Unavailable At This Time"_s);
        QCOMPARE(boxes[0].title, u"ZEM Desktop"_s);
        QCOMPARE(boxes[0].buttons, MsgButtons::Ok);
        // The message has two causes, told apart by the plans: nothing suitable found records
        // none, while a program that was found but failed to start records one.
        QCOMPARE(plans.size(), startSucceeds ? 0 : 1);
        return;
    }
    QVERIFY(boxes.isEmpty());
    QCOMPARE(plans.size(), 1);
    QCOMPARE(int(plans[0].kind), int(LaunchPlan::Kind::StartProgram));
    // The full path in the test's folder shows that the stub was chosen, not a program installed
    // on the machine.
    QCOMPARE(plans[0].program, bin + u'/' + started);
    QCOMPARE(plans[0].arguments, arguments);
    QCOMPARE(plans[0].showCommand, 1);
}

// The key name holds application and section: "ZEM Test\\Tools" with "Viewer" reads the value
// Viewer in section Tools of application ZEM Test.
void TestAbout::getKeyValue_data()
{
    QTest::addColumn<quint32>("root");
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    const quint32 user = frmAbout::HKEY_CURRENT_USER;
    QTest::newRow("stored value") << user << u"ZEM Test\\Tools"_s << u"Viewer"_s << true << u"viewer -x"_s;
    QTest::newRow("slashes work too") << user << u"ZEM Test/Tools"_s << u"Viewer"_s << true << u"viewer -x"_s;
    // Differs from a missing value in the result alone: both give an empty text, but this one is
    // found.
    QTest::newRow("stored empty value") << user << u"ZEM Test\\Tools"_s << u"Empty"_s << true << QString();
    QTest::newRow("missing value") << user << u"ZEM Test\\Tools"_s << u"Nothing"_s << false << QString();
    QTest::newRow("missing section") << user << u"ZEM Test\\Other"_s << u"Viewer"_s << false << QString();
    QTest::newRow("missing application") << user << u"ZEM Nobody\\Tools"_s << u"Viewer"_s << false << QString();
    QTest::newRow("machine root has no store")
        << frmAbout::HKEY_LOCAL_MACHINE << u"ZEM Test\\Tools"_s << u"Viewer"_s << false << QString();
    QTest::newRow("unknown root") << quint32(0x12345678) << u"ZEM Test\\Tools"_s << u"Viewer"_s << false << QString();
    // Without a separator there is an application but no section, and nothing is found.
    QTest::newRow("no section") << user << u"ZEM Test"_s << u"Viewer"_s << false << QString();
    QTest::newRow("empty names") << user << QString() << QString() << false << QString();
}

void TestAbout::getKeyValue()
{
    QFETCH(quint32, root);
    QFETCH(QString, keyName);
    QFETCH(QString, subKey);
    QFETCH(bool, found);
    QFETCH(QString, value);

    // Both values are written again for each row, so no row depends on an earlier one having run.
    saveSetting(u"ZEM Test"_s, u"Tools"_s, u"Viewer"_s, u"viewer -x"_s);
    saveSetting(u"ZEM Test"_s, u"Tools"_s, u"Empty"_s, QString());

    // Starts out non-empty to show that a failed lookup clears the output rather than leaving it
    // as it was.
    QString keyVal = u"left over"_s;
    QCOMPARE(frmAbout::GetKeyValue(root, keyName, subKey, keyVal), found);
    QCOMPARE(keyVal, value);
}

// Supplies a main function that creates the QApplication the widgets need. The moc include below
// is required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
