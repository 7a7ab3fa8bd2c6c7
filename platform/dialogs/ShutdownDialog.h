#pragma once

#include "platform/power/PowerBackend.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QRadioButton;
class QWidget;

namespace zem {

// The modal shut-down dialog: Shut down, Restart, Log off; OK and Cancel. OK asks the backend
// (systemd-logind over D-Bus by default); a refusal is reported in a message box.
void showShutdownDialog(QWidget* owner);

// Test hook: when set, called instead of showing the dialog.
void setShutdownDialogHook(void (*hook)(QWidget* owner));

PowerBackend& powerBackend();
// nullptr restores the logind backend. Not owned. Tests must always install a fake.
void setPowerBackend(PowerBackend* backend);

// The dialog itself; showShutdownDialog runs one modally. Shut down is preselected. After a refusal
// the dialog stays open, so that another choice can be made.
class ShutdownDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShutdownDialog(QWidget* owner = nullptr);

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
    bool m_busy = false;
};

} // namespace zem
