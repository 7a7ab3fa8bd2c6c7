/*
 * Drives the run dialog the way a user does, with key presses and mouse clicks, and compares the
 * launch plans that reach a recording shell backend with the expected ones. Message boxes and file
 * choosers run in a test mode that records them instead of waiting for an answer. The tests share
 * one backend and one history, so init() resets both before each test, and whatever a test leaves
 * behind is gone for the next. initTestCase() has to come first, because it builds the folder, the
 * PATH and the current folder against which typed names are resolved.
 */
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/RunDialog.h"
#include "tests/support/RecordingShellBackend.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

const QString kTitle = u"Corwath's ZEM Desktop"_s;
const QString kPrompt = u"Locate a program, folder, document or other resource to run:"_s;

struct HookCall {
    QWidget* owner = nullptr;
    QString title;
    QString prompt;
    int count = 0;
};
// A free function carries no state of its own, so the hook leaves what it received here. The test
// resets it before installing the hook, which makes a count of 1 mean exactly one call.
HookCall g_hookCall;

void recordingHook(QWidget* owner, const QString& title, const QString& prompt)
{
    g_hookCall.owner = owner;
    g_hookCall.title = title;
    g_hookCall.prompt = prompt;
    ++g_hookCall.count;
}

// Any failed step gives false, so callers wrap the call in QVERIFY. The executable bit is added to
// the permissions the new file already has.
bool writeScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\nexit 0\n") < 0)
        return false;
    // Closing flushes what QFile still buffers, so the script is complete on disk before its
    // permissions change.
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each
// test. type() stands outside the slots section because it is a helper and must not be run as a
// test.
class TestRunDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hookReplacesDialog();
    void showsTitlePromptAndButtons();
    void okRunsWhatWasTyped_data();
    void okRunsWhatWasTyped();
    void enterRunsAndModalDialogReturns();
    void unknownProgramKeepsDialogOpen();
    void failedStartKeepsDialogOpen();
    void cancelRunsNothing();
    void okNeedsText();
    void recentCommandsMostRecentFirst();
    void browseFillsQuotedPath();

private:
    void type(RunDialog& dialog, const QString& text);

    QTemporaryDir m_dir;
    RecordingShellBackend m_shell;
    // Outlives the single dialogs, so within one test it carries commands from one dialog to the
    // next.
    RunHistory m_history;
};

void TestRunDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(u"bin"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"my folder"_s));
    QVERIFY(writeScript(m_dir.filePath(u"bin/zemtool"_s)));
    QVERIFY(writeScript(m_dir.filePath(u"my prog"_s)));
    // The temporary bin folder goes in front of the old value, so zemtool is found there before a
    // program of the same name further along.
    qputenv("PATH", (m_dir.filePath(u"bin"_s) + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    // Relative names are resolved against the current folder; the "folder" row, which types just
    // "my folder", depends on this.
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestRunDialog::init()
{
    // Switched on again for each test, since cleanup() switches both modes off.
    MessageBox::setTestMode(true);
    FileDialog::setTestMode(true);
    // Called only to empty the recorder; the plans returned are dropped. The next line undoes the
    // refusal that failedStartKeepsDialogOpen() sets.
    m_shell.takePlans();
    m_shell.setResult(true);
    m_history = RunHistory();
}

void TestRunDialog::cleanup()
{
    // The hook is global. Left installed, it would also replace the dialog in
    // enterRunsAndModalDialogReturns(), which goes through showRunDialog() as well.
    setRunDialogHook(nullptr);
    MessageBox::setTestMode(false);
    FileDialog::setTestMode(false);
}

// Clears the box first, because a dialog opened with a history starts with the latest command
// already filled in, and the typed text would otherwise mix with it.
void TestRunDialog::type(RunDialog& dialog, const QString& text)
{
    dialog.commandBox()->lineEdit()->clear();
    QTest::keyClicks(dialog.commandBox()->lineEdit(), text);
}

void TestRunDialog::hookReplacesDialog()
{
    QWidget owner;
    g_hookCall = {};
    setRunDialogHook(&recordingHook);
    // Nothing here would close a real dialog, so if the hook were not used this call would not
    // return.
    showRunDialog(&owner, kTitle, kPrompt, m_shell, m_history);
    QCOMPARE(g_hookCall.count, 1);
    QCOMPARE(g_hookCall.owner, &owner);
    QCOMPARE(g_hookCall.title, kTitle);
    QCOMPARE(g_hookCall.prompt, kPrompt);
    QVERIFY(m_shell.plans().isEmpty());
}

void TestRunDialog::showsTitlePromptAndButtons()
{
    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    QCOMPARE(dialog.windowTitle(), kTitle);
    // The label and the cancel button are looked up by object name, so those names are part of
    // what the dialog has to keep.
    QCOMPARE(dialog.findChild<QLabel*>(u"prompt"_s)->text(), kPrompt);
    QVERIFY(dialog.commandBox()->isEditable());
    QCOMPARE(dialog.okButton()->text(), u"OK"_s);
    QVERIFY(dialog.okButton()->isDefault());
    QCOMPARE(dialog.findChild<QPushButton*>(u"cancel"_s)->text(), u"Cancel"_s);
    QCOMPARE(dialog.browseButton()->text(), u"&Browse..."_s);
    QVERIFY(dialog.isModal());
}

void TestRunDialog::okRunsWhatWasTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QUrl>("url");

    // Kinds travel as int, so the enum itself need not be a column type.
    const int start = int(LaunchPlan::Kind::StartProgram);
    // The quotes group "a b" into one argument and disappear, while ;|$(id) stays one literal
    // word: three arguments in all, and no shell reads them.
    QTest::newRow("program from PATH with arguments")
        << u"zemtool -x \"a b\" ;|$(id)"_s << start << m_dir.filePath(u"bin/zemtool"_s)
        << QStringList{u"-x"_s, u"a b"_s, u";|$(id)"_s} << QUrl();
    // Split at the blank, this line would name a program "my" with the argument "prog". The
    // expected plan takes the whole line as one existing path.
    QTest::newRow("program path with spaces, unquoted")
        << m_dir.filePath(u"my prog"_s) << start << m_dir.filePath(u"my prog"_s) << QStringList() << QUrl();
    QTest::newRow("URL") << u"https://example.com/?q=1"_s << int(LaunchPlan::Kind::OpenUrl) << QString()
                         << QStringList() << QUrl(u"https://example.com/?q=1"_s);
    QTest::newRow("folder") << u"my folder"_s << int(LaunchPlan::Kind::OpenDocument) << QString() << QStringList()
                            << QUrl::fromLocalFile(m_dir.filePath(u"my folder"_s));
}

void TestRunDialog::okRunsWhatWasTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, kind);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QUrl, url);

    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    dialog.show();
    type(dialog, typed);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    const QList<LaunchPlan> plans = m_shell.takePlans();
    QCOMPARE(plans.size(), 1);
    QCOMPARE(int(plans[0].kind), kind);
    QCOMPARE(plans[0].program, program);
    QCOMPARE(plans[0].arguments, arguments);
    QCOMPARE(plans[0].url, url);
    // The same for each row, so it is compared here instead of being a column.
    QCOMPARE(plans[0].showCommand, 1);
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void TestRunDialog::enterRunsAndModalDialogReturns()
{
    bool driven = false;
    // showRunDialog() blocks in the dialog's own event loop, so the typing is queued beforehand.
    // The timer fires once that loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<RunDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        driven = true;
        QTest::keyClicks(dialog->commandBox()->lineEdit(), u"zemtool now"_s);
        QTest::keyClick(dialog->commandBox()->lineEdit(), Qt::Key_Return);
    });
    // Returns only once the dialog has closed.
    showRunDialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    QVERIFY(driven);
    const QList<LaunchPlan> plans = m_shell.takePlans();
    QCOMPARE(plans.size(), 1);
    QCOMPARE(plans[0].arguments, QStringList{u"now"_s});

    // The program failing at once is told, although the dialog has closed.
    m_shell.endLastStarted(LaunchFailure{true, 1, 0, {}});
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    // The message quotes the whole typed line, argument included, and not the path the name was
    // resolved to.
    QCOMPARE(boxes[0].text, u"Cannot start \"zemtool now\": it ended at once with exit status 1."_s);
}

void TestRunDialog::unknownProgramKeepsDialogOpen()
{
    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    dialog.show();
    // The name is neither on PATH nor in the current folder, so the command fails before the
    // backend is asked. The message names just the first word, without --help.
    type(dialog, u"nosuch-zem --help"_s);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    QVERIFY(dialog.isVisible());
    QVERIFY(m_shell.plans().isEmpty());
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text,
             u"Cannot find \"nosuch-zem\". Make sure you typed the name correctly, and then try again."_s);
    QCOMPARE(boxes[0].title, kTitle);
    QCOMPARE(boxes[0].buttons, MsgButtons::Ok);
    // The text stays for correcting, and a failed command is not remembered.
    QCOMPARE(dialog.commandBox()->currentText(), u"nosuch-zem --help"_s);
    QVERIFY(m_history.commands().isEmpty());
}

void TestRunDialog::failedStartKeepsDialogOpen()
{
    // Here the name does resolve, and the refusal comes from the backend. Its reason ends up
    // unchanged behind the colon of the message.
    m_shell.setResult(false, u"Permission denied"_s);
    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    dialog.show();
    type(dialog, u"zemtool"_s);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    QVERIFY(dialog.isVisible());
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, u"Cannot start \"zemtool\": Permission denied"_s);
}

void TestRunDialog::cancelRunsNothing()
{
    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    dialog.show();
    type(dialog, u"zemtool"_s);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());

    // The first dialog is closed by now, so the cancel button needs a fresh one. The last check
    // covers both.
    RunDialog second(nullptr, kTitle, kPrompt, m_shell, m_history);
    second.show();
    type(second, u"zemtool"_s);
    QTest::mouseClick(second.findChild<QPushButton*>(u"cancel"_s), Qt::LeftButton);
    QVERIFY(!second.isVisible());
    QVERIFY(m_shell.plans().isEmpty());
}

void TestRunDialog::okNeedsText()
{
    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    dialog.show();
    // The history is empty after init(), so the box starts empty and OK starts disabled. Three
    // blanks count as no text too.
    QVERIFY(!dialog.okButton()->isEnabled());
    type(dialog, u"   "_s);
    QVERIFY(!dialog.okButton()->isEnabled());
    QTest::keyClick(dialog.commandBox()->lineEdit(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    type(dialog, u"x"_s);
    QVERIFY(dialog.okButton()->isEnabled());
    QVERIFY(m_shell.plans().isEmpty());
}

void TestRunDialog::recentCommandsMostRecentFirst()
{
    // The history grows to a, then b a. The third command equals the first once its outer blanks
    // are trimmed, so it moves to the front instead of being added: a b.
    for (const QString& command : {u"zemtool a"_s, u"zemtool b"_s, u"  zemtool a "_s}) {
        RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
        dialog.show();
        type(dialog, command);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(m_history.commands(), (QStringList{u"zemtool a"_s, u"zemtool b"_s}));

    // A new dialog fills its list from the history and presets the newest entry, which is why OK
    // is enabled without typing.
    RunDialog next(nullptr, kTitle, kPrompt, m_shell, m_history);
    QComboBox* box = next.commandBox();
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), u"zemtool a"_s);
    QCOMPARE(box->itemText(1), u"zemtool b"_s);
    QCOMPARE(box->currentText(), u"zemtool a"_s);
    QVERIFY(next.okButton()->isEnabled());
}

void TestRunDialog::browseFillsQuotedPath()
{
    RunDialog dialog(nullptr, kTitle, kPrompt, m_shell, m_history);
    dialog.show();
    type(dialog, u"before"_s);

    QTest::mouseClick(dialog.browseButton(), Qt::LeftButton); // cancelled: nothing changes
    QCOMPARE(dialog.commandBox()->currentText(), u"before"_s);

    const QString prog = m_dir.filePath(u"my prog"_s);
    FileDialog::queueFileName(prog);
    QTest::mouseClick(dialog.browseButton(), Qt::LeftButton);
    // The chosen path replaces "before" and is put in quotes, since its blank would otherwise
    // split it as soon as arguments follow.
    QCOMPARE(dialog.commandBox()->currentText(), u"\""_s + prog + u"\""_s);
    const QList<FileDialog::Record> asked = FileDialog::takeRecords();
    // The cancelled request was recorded as well, so index 1 is the one that returned a name.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].title, u"Browse"_s);
    QVERIFY(!asked[1].save);
    QVERIFY(asked[1].mustExist);

    // Typed behind the closing quote, this gives the quoted path followed by --go, which must
    // split into the program and one argument.
    QTest::keyClicks(dialog.commandBox()->lineEdit(), u" --go"_s);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    const QList<LaunchPlan> plans = m_shell.takePlans();
    QCOMPARE(plans.size(), 1);
    QCOMPARE(plans[0].program, prog);
    QCOMPARE(plans[0].arguments, QStringList{u"--go"_s});
}

QTEST_MAIN(TestRunDialog)
#include "tst_rundialog.moc"
