/*
 * Picks the scene file the program starts with and opens its scene windows. StartDesktop takes the
 * command line first, then the stored default, and otherwise asks for a default and looks again;
 * the first two end in OpenSceneWindow, which makes a ZEMScene and lets it load the file. The
 * command line has to be set before StartDesktop runs. endDesktop notes the end in m_ended before
 * it ends the program, so that a caller which gets control back can stop.
 */
#include "runtime/ZEMMain.h"

#include "platform/app/CommandLine.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/settings/Settings.h"
#include "runtime/ZEMScene.h"
#include "runtime/frmDefault.h"
#include "scene/NativePath.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace zem {

ZEMMain::ZEMMain(RuntimeContext& context) : m_context(context) {}

ZEMMain::~ZEMMain()
{
    waitForFontSetUp();
}

QString ZEMMain::applicationTitle()
{
    return u"ZEM Desktop"_s;
}

QString ZEMMain::applicationVersion()
{
    return QStringLiteral(ZEM_RUNTIME_VERSION);
}

void ZEMMain::setUpApplication()
{
    QCoreApplication::setApplicationName(u"ZEMDSK"_s);
    QCoreApplication::setApplicationVersion(applicationVersion());
    // Not Qt's display name: Qt would add it to the titles of the dialogs, which must stand as they are.
    MessageBox::setApplicationTitle(applicationTitle());
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

QString ZEMMain::commandLineFromArguments(const QStringList& arguments)
{
    return commandLineText(arguments);
}

QStringList ZEMMain::argumentsFromArgv(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeNativePath(QByteArray(argv[i])));
    return arguments;
}

void ZEMMain::setCommandLine(const QString& commandLine)
{
    m_commandLine = commandLine;
}

QString ZEMMain::settingsApplication()
{
    return u"ZEMDSK"_s;
}

QString ZEMMain::settingsSection()
{
    return u"Defaults"_s;
}

QString ZEMMain::settingsKey()
{
    return u"DefaultScene"_s;
}

void ZEMMain::StartDesktop()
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
        // If the program was ended while the dialog was up and endDesktop returned, the loop has
        // to stop here, or it would show the message again.
        if (desktopEnded())
            return;
    }
}

QString ZEMMain::currentDefaultScene()
{
    const QString own = getPathSetting(settingsApplication(), settingsSection(), settingsKey());
    // Trimming serves only the test for blank: a value of two spaces falls through to the
    // system-wide setting, while a path that ends in a space is returned with that space.
    if (!trimSpaces(own).isEmpty())
        return own;
    return getSystemPathSetting(settingsApplication(), settingsSection(), settingsKey());
}

bool ZEMMain::GetDefaultScene()
{
    const QString value = currentDefaultScene();
    if (trimSpaces(value).isEmpty())
        return true;
    DefaultScenePath = value;
    return false;
}

void ZEMMain::AskDefaultScene()
{
    frmDefault dialog(m_context);
    dialog.exec();
}

ZEMScene* ZEMMain::OpenSceneWindow(const QString& path)
{
    if (!fileExists(path)) {
        MessageBox::show(nullptr, path + u" does not exist.  Please specify a valid scene file."_s);
        endDesktop(1);
        return nullptr;
    }
    // The window has no parent and deletes itself when closed. Should it go while InitMe runs, the
    // guarded pointer gives the caller nullptr and not a dangling address.
    QPointer<ZEMScene> window = new ZEMScene(m_context);
    if (!window->InitMe(path))
        return nullptr;
    return window.data();
}

void ZEMMain::allowFontSetUp()
{
    m_fontSetUpAllowed = true;
}

void ZEMMain::startFontSetUp()
{
    // The future becomes valid with the first start and stays so, because waitForFontSetUp calls
    // wait and not get; a second call therefore starts no second worker.
    if (m_fontSetUpAllowed && !m_fontSetUp.valid())
        m_fontSetUp = std::async(std::launch::async, [] { QFontDatabase::families(); });
}

void ZEMMain::waitForFontSetUp()
{
    if (m_fontSetUp.valid())
        m_fontSetUp.wait();
}

void ZEMMain::endDesktop(int exitCode)
{
    m_ended = true;
    waitForFontSetUp();
    endProgram(exitCode);
}

bool ZEMMain::otherWindowOpen(const QWidget* except)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w == except || !w->isVisible() || w->parentWidget() || !w->testAttribute(Qt::WA_QuitOnClose))
            continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        // A scene that is closing or has refused its file can exist until its deferred deletion,
        // and must not keep the program running.
        if (const auto* scene = qobject_cast<const ZEMScene*>(w); scene && scene->isClosing())
            continue;
        return true;
    }
    return false;
}

} // namespace zem
