/*
 * Builds the modal Run dialog and starts the command typed into it. OK passes the text to
 * runCommand, which has it planned by planCommandLine, hands the plan to the shell backend and,
 * once that has started it, puts the command at the front of the history. The dialog closes only
 * on success or Cancel. The history is shared with the caller, so the next dialog opened on it
 * offers the command first.
 */
#include "platform/dialogs/RunDialog.h"

#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/shell/LaunchPlan.h"
#include "platform/shell/Shell.h"
#include "platform/shell/ShellBackend.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Null means that the real dialog is shown. The pointer is program-wide and stays set until
// setRunDialogHook is called with null.
void (*g_hook)(QWidget*, const QString&, const QString&) = nullptr;

constexpr int kMaxRecent = 26;

} // namespace

void RunHistory::remember(const QString& command)
{
    // Removing before prepending moves a repeated command instead of doubling it: a, b, c becomes
    // b, a, c after b is run again. The match is exact, case included.
    m_commands.removeAll(command);
    m_commands.prepend(command);
    while (m_commands.size() > kMaxRecent)
        m_commands.removeLast();
}

void showRunDialog(QWidget* owner, const QString& title, const QString& prompt, ShellBackend& shell,
                   RunHistory& history)
{
    // The hook replaces the whole run: neither the backend nor the history is touched.
    if (g_hook) {
        g_hook(owner, title, prompt);
        return;
    }
    RunDialog dialog(owner, title, prompt, shell, history);
    dialog.exec();
}

void setRunDialogHook(void (*hook)(QWidget* owner, const QString& title, const QString& prompt))
{
    g_hook = hook;
}

RunDialog::RunDialog(QWidget* owner, const QString& title, const QString& prompt, ShellBackend& shell,
                     RunHistory& history)
    : QDialog(owner), m_shell(shell), m_history(history)
{
    setWindowTitle(title);
    setModal(true);

    m_prompt = new QLabel(prompt, this);
    m_prompt->setObjectName(u"prompt"_s);
    m_prompt->setWordWrap(true);

    m_command = new QComboBox(this);
    m_command->setObjectName(u"command"_s);
    m_command->setEditable(true);
    // Enter must not add the typed text to the list, which holds only commands that were started.
    m_command->setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would silently change what OK runs.
    m_command->setCompleter(nullptr);
    m_command->addItems(m_history.commands());
    m_command->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!m_history.commands().isEmpty()) {
        m_command->setCurrentIndex(0);
        // With the latest command selected, Enter runs it again and typing replaces it.
        m_command->lineEdit()->selectAll();
    }

    auto* openLabel = new QLabel(u"&Open:"_s, this);
    openLabel->setBuddy(m_command);

    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setObjectName(u"ok"_s);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(u"Cancel"_s, this);
    m_cancel->setObjectName(u"cancel"_s);
    m_browse = new QPushButton(u"&Browse..."_s, this);
    m_browse->setObjectName(u"browse"_s);

    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(openLabel);
    commandRow->addWidget(m_command, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    buttonRow->addWidget(m_browse);
    auto* layout = new QVBoxLayout(this);
    // At least this wide, and wider when the font needs it: a window's own minimum would win over
    // its texts.
    layout->addStrut(420);
    layout->addWidget(m_prompt);
    layout->addSpacing(6);
    layout->addLayout(commandRow);
    layout->addSpacing(6);
    layout->addLayout(buttonRow);

    connect(m_ok, &QPushButton::clicked, this, &RunDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &RunDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &RunDialog::browseClicked);
    connect(m_command, &QComboBox::editTextChanged, this, &RunDialog::updateOk);
    // The signal reports later edits only, so the first state of OK is set here; with an empty
    // history it starts disabled.
    updateOk();
    m_command->setFocus();
}

bool RunDialog::runCommand(const QString& commandLine)
{
    const LaunchPlan plan = planCommandLine(commandLine);
    switch (plan.kind) {
    case LaunchPlan::Kind::Nothing:
        // A blank line is turned down without a message.
        return false;
    case LaunchPlan::Kind::NotFound:
        MessageBox::show(
            this,
            u"Cannot find \"%1\". Make sure you typed the name correctly, and then try again."_s.arg(plan.program),
            MsgButtons::Ok, windowTitle());
        return false;
    default:
        break;
    }
    // Filled when the start fails at once, which is reported over this still open dialog.
    QString error;
    // The dialog is gone when a failure comes: its owner shows it.
    if (!m_shell.startWatched(plan, &error, Shell::reportFailures(parentWidget(), commandLine.trimmed()))) {
        MessageBox::show(this, u"Cannot start \"%1\": %2"_s.arg(commandLine.trimmed(), error), MsgButtons::Ok,
                         windowTitle());
        return false;
    }
    // Reached only after a successful start, so mistyped commands never enter the history.
    // Trimming makes the same command with stray spaces one entry.
    m_history.remember(commandLine.trimmed());
    return true;
}

void RunDialog::okClicked()
{
    if (runCommand(m_command->currentText())) {
        accept();
        return;
    }
    // Stays open so the command can be corrected.
    m_command->setFocus();
    m_command->lineEdit()->selectAll();
}

void RunDialog::browseClicked()
{
    const QString path = FileDialog::getOpenFileName(this, u"Browse"_s, u"All Files|*"_s, {}, {}, /*mustExist=*/true);
    // Cancelling the file dialog leaves the typed command as it was.
    if (path.isEmpty())
        return;
    // The path replaces the whole line. It is quoted because OK parses the text as a command line,
    // where a space would otherwise split the path. Setting the text also triggers updateOk.
    m_command->setEditText(quoteCommandArgument(path));
    m_command->setFocus();
}

void RunDialog::updateOk()
{
    // Text of spaces alone counts as empty.
    m_ok->setEnabled(!m_command->currentText().trimmed().isEmpty());
}

} // namespace zem
