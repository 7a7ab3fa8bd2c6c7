/*
 * Asks whether to shut down, restart or log off and passes the choice to the power backend.
 * okClicked turns the checked radio button into a request, locks the dialog while the backend call
 * runs, then closes it on success or shows the backend's error and leaves it open. m_busy is the
 * lock: it holds off both a second OK and reject for as long as the call lasts.
 */
#include "platform/dialogs/ShutdownDialog.h"

#include "platform/dialogs/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

void (*g_hook)(QWidget*) = nullptr;

// LogOff breaks out to the last return, so every path yields a text. The backend's error follows
// after a blank line.
QString failureText(PowerBackend::Request request, const QString& error)
{
    switch (request) {
    case PowerBackend::Request::PowerOff:
        return u"The computer could not be shut down.\n\n%1"_s.arg(error);
    case PowerBackend::Request::Reboot:
        return u"The computer could not be restarted.\n\n%1"_s.arg(error);
    case PowerBackend::Request::LogOff:
        break;
    }
    return u"You could not be logged off.\n\n%1"_s.arg(error);
}

} // namespace

void showShutdownDialog(QWidget* owner, PowerBackend& power)
{
    if (g_hook) {
        g_hook(owner);
        return;
    }
    ShutdownDialog dialog(power, owner);
    dialog.exec();
}

void setShutdownDialogHook(void (*hook)(QWidget* owner))
{
    g_hook = hook;
}

ShutdownDialog::ShutdownDialog(PowerBackend& power, QWidget* owner) : QDialog(owner), m_power(power)
{
    setWindowTitle(u"Shut Down"_s);
    setModal(true);

    auto* question = new QLabel(u"What do you want the computer to do?"_s, this);
    m_powerOff = new QRadioButton(u"&Shut down"_s, this);
    m_powerOff->setObjectName(u"powerOff"_s);
    m_reboot = new QRadioButton(u"&Restart"_s, this);
    m_reboot->setObjectName(u"reboot"_s);
    m_logOff = new QRadioButton(u"&Log off"_s, this);
    m_logOff->setObjectName(u"logOff"_s);
    // The three buttons share a parent, so Qt keeps just one checked; checking one here means
    // there is a choice from the start.
    m_powerOff->setChecked(true);

    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setObjectName(u"ok"_s);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(u"Cancel"_s, this);
    m_cancel->setObjectName(u"cancel"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_powerOff);
    layout->addWidget(m_reboot);
    layout->addWidget(m_logOff);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // At least this wide, and wider when the font needs it: a window's own minimum would win over
    // its texts.
    layout->addStrut(300);

    connect(m_ok, &QPushButton::clicked, this, &ShutdownDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ShutdownDialog::reject);
    m_powerOff->setFocus();
}

// PowerOff is what remains when neither of the other two is checked.
PowerBackend::Request ShutdownDialog::selectedRequest() const
{
    if (m_reboot->isChecked())
        return PowerBackend::Request::Reboot;
    if (m_logOff->isChecked())
        return PowerBackend::Request::LogOff;
    return PowerBackend::Request::PowerOff;
}

// The reverse of selectedRequest: checking the button returned for Reboot makes selectedRequest
// return Reboot.
QRadioButton* ShutdownDialog::choice(PowerBackend::Request request) const
{
    switch (request) {
    case PowerBackend::Request::Reboot:
        return m_reboot;
    case PowerBackend::Request::LogOff:
        return m_logOff;
    case PowerBackend::Request::PowerOff:
        break;
    }
    return m_powerOff;
}

// Escape and the window's close button arrive here as well as Cancel, so disabling the Cancel
// button alone would not keep the dialog open.
void ShutdownDialog::reject()
{
    // While the system is being asked (perhaps waiting for a password prompt), the answer is awaited.
    if (m_busy)
        return;
    QDialog::reject();
}

void ShutdownDialog::okClicked()
{
    // If events are handled while the backend call is running, a second OK must not send a second
    // request.
    if (m_busy)
        return;
    // Read once, before the call: the radio buttons stay enabled, and the failure text has to name
    // the request that was made.
    const PowerBackend::Request request = selectedRequest();
    m_busy = true;
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    QString error;
    const bool done = m_power.request(request, &error);
    // Cleared before the message is shown; left set, it would make reject ignore Cancel after a
    // refusal.
    m_busy = false;
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    if (done) {
        accept();
        return;
    }
    MessageBox::show(this, failureText(request, error), MsgButtons::Ok, windowTitle());
}

} // namespace zem
