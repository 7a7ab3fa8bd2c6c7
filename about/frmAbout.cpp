#include "about/frmAbout.h"

#include "about/ProductPicture.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/OleColours.h"
#include "platform/graphics/Twips.h"
#include "platform/settings/Settings.h"
#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ShellBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QVersionNumber>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kFormWidth = 5730;
constexpr int kFormHeight = 3915;

QLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(twipsToPixels(left, top, width, height));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Opaque, so that a line running behind a label does not strike through its text.
    label->setAutoFillBackground(true);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, int left, int top, int width,
                        int height)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(twipsToPixels(left, top, width, height));
    return button;
}

} // namespace

frmAbout::frmAbout(const AboutVariant& variant, ShellBackend& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_variant(variant), m_shell(shell)
{
    setObjectName(u"frmAbout"_s);
    // The layout is in fixed places, sized for a small dialog font.
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    setFixedSize(twipsToPixels(kFormWidth), twipsToPixels(kFormHeight));

    Image1 = makeLabel(this, u"Image1"_s, 120, 120, 2055, 3015);
    Image1->setPixmap(productPicture(variant.product, Image1->size(), devicePixelRatioF()));

    Label1 = makeLabel(this, u"Label1"_s, 2280, 120, 3375, 495);
    Label1->setText(variant.label1);
    lblVersion = makeLabel(this, u"lblVersion"_s, 2280, 780, 3285, 225);

    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblDescription[0] = makeLabel(this, u"lblDescription(0)"_s, 2280, 1200, 3405, 570);
    const QRect d1 = variant.description1Twips;
    lblDescription[1] = makeLabel(this, u"lblDescription(1)"_s, d1.x(), d1.y(), d1.width(), d1.height());
    lblDescription[0]->setText(variant.description0);
    lblDescription[1]->setText(variant.description1);
    for (QLabel* label : lblDescription)
        label->setPalette(black);

    lblTitle = makeLabel(this, u"lblTitle"_s, 120, 3840, 3285, 120);
    lblTitle->setVisible(false);

    cmdSysInfo = makeButton(this, u"cmdSysInfo"_s, u"&System Info..."_s, 3000, 3360, 1245, 345);
    cmdOK = makeButton(this, u"cmdOK"_s, u"OK"_s, 4320, 3360, 1260, 345);
    // Enter presses OK; Escape, the dialog's cancel key, closes it the same way.
    cmdOK->setDefault(true);
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    Form_Load();
}

void frmAbout::Form_Load()
{
    const QString title = MessageBox::applicationTitle();
    setWindowTitle(u"About "_s + title);
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    lblVersion->setText(
        u"Version %1.%2.%3"_s.arg(version.majorVersion()).arg(version.minorVersion()).arg(version.microVersion()));
    lblTitle->setText(title);

    // In the middle of the screen, whoever the owner is.
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    QString command;
    if (GetKeyValue(HKEY_CURRENT_USER, kSysInfoKey, kSysInfoValue, command) && !command.trimmed().isEmpty()) {
        if (startCommandLine(command))
            return;
    } else if (startViewerFromPath()) {
        return;
    }
    MessageBox::show(this, u"System Information Is Unavailable At This Time"_s, MsgButtons::Ok);
}

bool frmAbout::startCommandLine(const QString& commandLine)
{
    const LaunchPlan plan = planCommandLine(commandLine, 1);
    if (plan.kind == LaunchPlan::Kind::Nothing || plan.kind == LaunchPlan::Kind::NotFound)
        return false;
    QString error;
    return m_shell.start(plan, &error);
}

bool frmAbout::startViewerFromPath()
{
    for (const QString& name : systemInfoViewers()) {
        const QString found = QStandardPaths::findExecutable(name);
        if (found.isEmpty())
            continue;
        LaunchPlan plan;
        plan.kind = LaunchPlan::Kind::StartProgram;
        plan.program = found;
        plan.workingDirectory = QDir::currentPath();
        plan.showCommand = 1;
        QString error;
        return m_shell.start(plan, &error);
    }
    return false;
}

QStringList frmAbout::systemInfoViewers()
{
    // Dedicated system-information programs first, then the desktops' system monitors.
    return {u"hardinfo2"_s,           u"hardinfo"_s,          u"kinfocenter"_s, u"gnome-system-monitor"_s,
            u"mate-system-monitor"_s, u"xfce4-taskmanager"_s, u"lshw-gtk"_s};
}

bool frmAbout::GetKeyValue(quint32 KeyRoot, const QString& KeyName, const QString& SubKeyRef, QString& KeyVal)
{
    KeyVal.clear();
    if (KeyRoot != HKEY_CURRENT_USER || SubKeyRef.isEmpty())
        return false;
    static const QRegularExpression separators(u"[\\\\/]"_s);
    const QStringList parts = KeyName.split(separators, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    // No stored text can be this, so it tells a missing value from an empty one.
    const QString missing = QString(QChar(0)) + u"missing"_s;
    const QString value = getSetting(parts.first(), parts.mid(1).join(u'/'), SubKeyRef, missing);
    if (value == missing)
        return false;
    KeyVal = value;
    return true;
}

void frmAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // The lines are horizontal, filled as rows of whole pixels: a two-pixel line covers the row above its
    // place and its own, so that a one-pixel line on the same place shows as an etched rule.
    for (const AboutLine& line : m_variant.lines) {
        const std::optional<QColor> colour = resolveOleColour(line.colour);
        if (!colour)
            continue;
        const int x1 = twipsToPixels(line.from.x());
        const int x2 = twipsToPixels(line.to.x());
        const int y = twipsToPixels(line.from.y());
        const int top = y - line.widthPixels / 2;
        painter.fillRect(QRect(x1, top, x2 - x1, line.widthPixels), *colour);
    }
}

} // namespace zem
