#include "about/frmAbout.h"

#include "about/ProductPicture.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/dialogs/TwipsLayout.h"
#include "platform/graphics/OleColours.h"
#include "platform/settings/Settings.h"
#include "platform/shell/LaunchPlan.h"
#include "platform/shell/ShellBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QVersionNumber>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr int kFormWidth = 5730;
constexpr int kFormHeight = 3915;

QLabel* makeLabel(QWidget* parent, TwipsLayout* layout, const QString& name, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    layout->place(label, left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Opaque, so that a line running behind a label does not strike through its text.
    label->setAutoFillBackground(true);
    return label;
}

QPushButton* makeButton(QWidget* parent, TwipsLayout* layout, const QString& name, const QString& text, int left,
                        int top, int width, int height)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    layout->place(button, left, top, width, height);
    return button;
}

bool readable(const QColor& text, const QColor& background)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double a = luminance(text), b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3.0;
}

} // namespace

frmAbout::frmAbout(const AboutVariant& variant, ShellBackend& shell, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_variant(variant), m_shell(shell)
{
    setObjectName(u"frmAbout"_s);
    // The box is laid out for small print: five sixths of the dialog font, which grows with it.
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 5 / 6);
    else
        small.setPixelSize(std::max(1, small.pixelSize() * 5 / 6));
    setFont(small);
    // Fixed at its form size, or larger when the font or style needs more room.
    m_layout = new TwipsLayout(this, QSizeF(kFormWidth, kFormHeight));
    m_layout->setSizeConstraint(QLayout::SetFixedSize);

    Image1 = makeLabel(this, m_layout, u"Image1"_s, 120, 120, 2055, 3015);
    // Drawn for the size it is given, so it asks for none of its own.
    Image1->setMinimumSize(1, 1);
    Image1->installEventFilter(this);

    Label1 = makeLabel(this, m_layout, u"Label1"_s, 2280, 120, 3375, 495);
    Label1->setText(variant.label1);
    lblVersion = makeLabel(this, m_layout, u"lblVersion"_s, 2280, 780, 3285, 225);

    lblDescription[0] = makeLabel(this, m_layout, u"lblDescription(0)"_s, 2280, 1200, 3405, 570);
    const QRect d1 = variant.description1Twips;
    lblDescription[1] = makeLabel(this, m_layout, u"lblDescription(1)"_s, d1.x(), d1.y(), d1.width(), d1.height());
    lblDescription[0]->setText(variant.description0);
    lblDescription[1]->setText(variant.description1);
    // Black, unless the desktop's dialogs are dark: then black text would not be read.
    QPalette black = palette();
    if (readable(Qt::black, black.color(QPalette::Window)))
        black.setColor(QPalette::WindowText, Qt::black);
    for (QLabel* label : lblDescription)
        label->setPalette(black);

    lblTitle = makeLabel(this, m_layout, u"lblTitle"_s, 120, 3840, 3285, 120);
    lblTitle->setVisible(false);

    for (const AboutLine& line : m_variant.lines)
        m_lineMarks.push_back(m_layout->mark(line.from.x(), line.from.y(), line.to.x() - line.from.x(), 0));

    cmdSysInfo = makeButton(this, m_layout, u"cmdSysInfo"_s, u"&System Info..."_s, 3000, 3360, 1245, 345);
    cmdOK = makeButton(this, m_layout, u"cmdOK"_s, u"OK"_s, 4320, 3360, 1260, 345);
    // Enter presses OK; Escape, the dialog's cancel key, closes it the same way.
    cmdOK->setDefault(true);
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);

    m_layout->activate();
    Image1->setPixmap(productPicture(variant.product, Image1->size(), devicePixelRatioF()));
    Form_Load();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The product picture is drawn anew for the size its place has grown to.
    if (watched == Image1 && event->type() == QEvent::Resize && !Image1->size().isEmpty())
        Image1->setPixmap(productPicture(m_variant.product, Image1->size(), devicePixelRatioF()));
    return QDialog::eventFilter(watched, event);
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
    for (size_t i = 0; i < m_variant.lines.size(); ++i) {
        const AboutLine& line = m_variant.lines[i];
        const std::optional<QColor> colour = resolveOleColour(line.colour);
        if (!colour)
            continue;
        // Where the line is now: the controls around it may have moved it.
        const QRect place = m_layout->markRect(m_lineMarks[i]);
        const int x1 = place.left();
        const int x2 = place.left() + place.width();
        const int y = place.top();
        const int top = y - line.widthPixels / 2;
        painter.fillRect(QRect(x1, top, x2 - x1, line.widthPixels), *colour);
    }
}

} // namespace zem
