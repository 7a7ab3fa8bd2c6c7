#pragma once

#include "platform/power/PowerBackend.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;
class QWidget;

namespace zem {

// The modal shut-down dialog: Shut down, Restart, Log off; OK and Cancel. OK asks the backend (the
// program's LogindPowerBackend, or a test's recording one); a refusal is reported in a message box.
void showShutdownDialog(QWidget* owner, PowerBackend& power);

// Test hook: when set, called instead of showing the dialog.
void setShutdownDialogHook(void (*hook)(QWidget* owner));

// The dialog itself; showShutdownDialog runs one modally. Shut down is preselected. After a refusal
// the dialog stays open, so that another choice can be made.
class ShutdownDialog : public QDialog {
    Q_OBJECT
public:
    // The backend is not owned and must outlive the dialog.
    explicit ShutdownDialog(PowerBackend& power, QWidget* owner = nullptr);

    PowerBackend::Request selectedRequest() const;
    QRadioButton* choice(PowerBackend::Request request) const;
    QPushButton* okButton() const { return m_ok; }

    void reject() override;

private:
    void okClicked();

    QRadioButton* m_powerOff = nullptr;
    QRadioButton* m_reboot = nullptr;
    QRadioButton* m_logOff = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    PowerBackend& m_power;
    bool m_busy = false;
};

} // namespace zem
