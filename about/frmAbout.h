#pragma once

// The about box of both programs. Set the application title and version first
// (MessageBox::setApplicationTitle or QGuiApplication::setApplicationDisplayName,
// QCoreApplication::setApplicationVersion("1.0.2")).
//   Editor, modal:     frmAbout about(AboutVariant::editor(), shell, this);
//                      about.exec();
//   Runtime, modeless: auto* about = new frmAbout(AboutVariant::runtime(), context.shell());
//                      about->setAttribute(Qt::WA_DeleteOnClose);
//                      about->show();
// "System Info..." starts, through the shell backend given, the command line stored as "Command" in
// section "SystemInfo" of application "ZEM Desktop" in the per-user settings store (Settings.h), else
// the first system-information viewer found on PATH (systemInfoViewers), else says that none is
// available.

#include "about/AboutVariant.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QLabel;
class QPushButton;

namespace zem {

class ShellBackend;
class TwipsLayout;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Root keys as GetKeyValue takes them. Only the current user's root has a store behind it: the
    // per-user settings store; any other root reads nothing.
    static constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
    static constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;

    // Where StartSysInfo looks for a configured viewer.
    static inline const QString kSysInfoKey = QStringLiteral("ZEM Desktop\\SystemInfo");
    static inline const QString kSysInfoValue = QStringLiteral("Command");

    // The shell backend is not owned and must outlive the dialog.
    frmAbout(const AboutVariant& variant, ShellBackend& shell, QWidget* parent = nullptr);

    // Starts the system-information viewer, or shows "System Information Is Unavailable At This Time".
    void StartSysInfo();

    // Reads one value: KeyName is "<application>\<section>" in the settings store, SubKeyRef the key.
    // True with the value in KeyVal; on any failure False with KeyVal empty, never an error.
    static bool GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal);

    // The viewers looked for on PATH, in order.
    static QStringList systemInfoViewers();

    const AboutVariant& variant() const { return m_variant; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    bool startCommandLine(const QString& commandLine);
    bool startViewerFromPath();

    AboutVariant m_variant;
    ShellBackend& m_shell;
    TwipsLayout* m_layout = nullptr;
    std::vector<int> m_lineMarks;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblVersion = nullptr;
    std::array<QLabel*, 2> lblDescription{};
    QLabel* lblTitle = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace zem
