#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zem {

class ShellBackend;

// The commands run from the Run dialog in this session, most recent first; kept in memory only. The
// program keeps one for all its Run dialogs (the runtime's RuntimeContext does).
class RunHistory {
public:
    const QStringList& commands() const { return m_commands; }
    // Puts the command first, dropping an earlier copy of it and the oldest beyond the limit.
    void remember(const QString& command);

private:
    QStringList m_commands;
};

// The modal Run dialog: the given title and prompt, an editable line with this session's recent
// commands, Browse..., OK and Cancel. OK runs what was typed through the shell backend (a URL, folder
// or document opens; a command line starts detached, split into program and arguments) and remembers
// it in the history. A program that cannot be found gives a message and the dialog stays open.
void showRunDialog(QWidget* owner, const QString& title, const QString& prompt, ShellBackend& shell,
                   RunHistory& history);

// Test hook: when set, called instead of showing the dialog.
void setRunDialogHook(void (*hook)(QWidget* owner, const QString& title, const QString& prompt));

// The dialog itself; showRunDialog runs one modally. Tests drive it through these children
// (object names "prompt", "command", "ok", "cancel", "browse").
class RunDialog : public QDialog {
    Q_OBJECT
public:
    // The backend and the history are not owned and must outlive the dialog.
    RunDialog(QWidget* owner, const QString& title, const QString& prompt, ShellBackend& shell, RunHistory& history);

    QComboBox* commandBox() const { return m_command; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* browseButton() const { return m_browse; }

    // Starts the command line; true when it started. A failure has been reported in a message box.
    bool runCommand(const QString& commandLine);

private:
    void okClicked();
    void browseClicked();
    void updateOk();

    QLabel* m_prompt = nullptr;
    QComboBox* m_command = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_browse = nullptr;
    ShellBackend& m_shell;
    RunHistory& m_history;
};

} // namespace zem
