#include "runtime/ZEMMain.h"

#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/settings/Settings.h"
#include "runtime/ZEMScene.h"
#include "runtime/frmDefault.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <future>

using namespace Qt::StringLiterals;

namespace zem::ZEMMain {

QString DefaultScenePath;

namespace {
QString s_commandLine;
bool s_ended = false;

// Only spaces count as blanks here, as in the stored values' own rules.
QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}
} // namespace

QString applicationTitle()
{
    return u"ZEM Desktop"_s;
}

QString applicationVersion()
{
    return QStringLiteral(ZEM_RUNTIME_VERSION);
}

void setUpApplication()
{
    QCoreApplication::setApplicationName(u"ZEMDSK"_s);
    QCoreApplication::setApplicationVersion(applicationVersion());
    // Not Qt's display name: Qt would add it to the titles of the dialogs, which must stand as they are.
    MessageBox::setApplicationTitle(applicationTitle());
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

QString commandLineFromArguments(const QStringList& arguments)
{
    return arguments.mid(1).join(u' ');
}

void setCommandLine(const QString& commandLine)
{
    s_commandLine = commandLine;
}

QString commandLine()
{
    return s_commandLine;
}

QString settingsApplication()
{
    return u"ZEMDSK"_s;
}

QString settingsSection()
{
    return u"Defaults"_s;
}

QString settingsKey()
{
    return u"DefaultScene"_s;
}

void StartDesktop()
{
    // Asking again until a usable default is stored; the command line stays empty meanwhile.
    for (;;) {
        const QString path = commandLine();
        if (!path.isEmpty()) {
            OpenSceneWindow(path);
            return;
        }
        if (!GetDefaultScene()) {
            OpenSceneWindow(DefaultScenePath);
            return;
        }
        MessageBox::show(nullptr, u"You have not specified a default scene file.  Please specify one in the "
                                  u"following dialog or indicate one on the command line in the future."_s);
        AskDefaultScene();
        if (desktopEnded())
            return;
    }
}

bool GetDefaultScene()
{
    const QString value = getSetting(settingsApplication(), settingsSection(), settingsKey(), QString());
    if (trimSpaces(value).isEmpty())
        return true;
    DefaultScenePath = value;
    return false;
}

void AskDefaultScene()
{
    frmDefault dialog;
    dialog.exec();
}

ZEMScene* OpenSceneWindow(const QString& path)
{
    if (!fileExists(path)) {
        MessageBox::show(nullptr, path + u" does not exist.  Please specify a valid scene file."_s);
        endDesktop(1);
        return nullptr;
    }
    QPointer<ZEMScene> window = new ZEMScene;
    if (!window->InitMe(path))
        return nullptr;
    return window.data();
}

namespace {
std::future<void>& fontSetUp()
{
    static std::future<void> future;
    return future;
}
bool s_fontSetUpAllowed = false;
} // namespace

void allowFontSetUp()
{
    s_fontSetUpAllowed = true;
}

void startFontSetUp()
{
    if (s_fontSetUpAllowed && !fontSetUp().valid())
        fontSetUp() = std::async(std::launch::async, [] { QFontDatabase::families(); });
}

void waitForFontSetUp()
{
    if (fontSetUp().valid())
        fontSetUp().wait();
}

void endDesktop(int exitCode)
{
    s_ended = true;
    waitForFontSetUp();
    endProgram(exitCode);
}

bool desktopEnded()
{
    return s_ended;
}

bool otherWindowOpen(const QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w == except || !w->isVisible() || w->parentWidget() || !w->testAttribute(Qt::WA_QuitOnClose))
            continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (const auto* scene = qobject_cast<const ZEMScene*>(w); scene && scene->isClosing())
            continue;
        return true;
    }
    return false;
}

void resetForTests()
{
    s_commandLine.clear();
    s_ended = false;
    DefaultScenePath.clear();
}

} // namespace zem::ZEMMain
