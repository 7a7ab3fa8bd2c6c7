#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zem {

// The modal Run dialog: the given title and prompt, an editable line with this session's recent
// commands, Browse..., OK and Cancel. OK runs what was typed through the Shell layer (a URL, folder
// or document opens; a command line starts detached, split into program and arguments). A program
// that cannot be found gives a message and the dialog stays open.
void showRunDialog(QWidget* owner, const QString& title, const QString& prompt);

// Test hook: when set, called instead of showing the dialog.
void setRunDialogHook(void (*hook)(QWidget* owner, const QString& title, const QString& prompt));

// The dialog itself; showRunDialog runs one modally. Tests drive it through these children
// (object names "prompt", "command", "ok", "cancel", "browse").
class RunDialog : public QDialog {
    Q_OBJECT
public:
    RunDialog(QWidget* owner, const QString& title, const QString& prompt);

    QComboBox* commandBox() const { return m_command; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* browseButton() const { return m_browse; }

    // Starts the command line; true when it started. A failure has been reported in a message box.
    bool runCommand(const QString& commandLine);

    // This session's commands, most recent first; kept in memory only.
    static QStringList recentCommands();
    static void clearRecentCommands();

private:
    void okClicked();
    void browseClicked();
    void updateOk();

    QLabel* m_prompt = nullptr;
    QComboBox* m_command = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_browse = nullptr;
};

} // namespace zem
