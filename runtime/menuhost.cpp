/*
 * Builds the popup menu that the scene windows share and carries out its entries. Opening it goes
 * through preparePopup, which keeps the window in m_scene and sets the check marks from that
 * window and the tray. The chosen entry then runs its _Click method, which reads m_scene or the
 * check mark back, so preparePopup has to run before the menu is shown, or a command would act on
 * the previous window. m_scene, m_prefs and m_about are QPointers that turn null when their window
 * is destroyed, and the methods test for that.
 */
#include "runtime/menuhost.h"

#include "about/frmAbout.h"
#include "platform/dialogs/MessageBox.h"
#include "runtime/EditCopy.h"
#include "runtime/RuntimeContext.h"
#include "runtime/SceneEditorLauncher.h"
#include "runtime/SceneTray.h"
#include "runtime/ZEMScene.h"
#include "runtime/frmDefault.h"

#include <QCoreApplication>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
void bringForward(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

menuhost::menuhost(RuntimeContext& context)
    : dlg2(u"Open Scene..."_s, u"Scene Files|*.zem|All Files|*.*"_s), m_context(context),
      m_programFolder(QCoreApplication::applicationDirPath())
{
    // Qt leaves this widget out when it decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    mnupopup = new QMenu(this);
    mnuPrefs = mnupopup->addAction(u"Preferences..."_s);
    s1 = mnupopup->addSeparator();
    mnuLoad = mnupopup->addAction(u"Load New Scene..."_s);
    mnuEdit = mnupopup->addAction(u"Edit This Scene..."_s);
    mnuUnload = mnupopup->addAction(u"Unload this Scene"_s);
    mnuUnload->setEnabled(false);
    mnuBelow = mnupopup->addAction(u"Keep Below Other Windows"_s);
    mnuSticky = mnupopup->addAction(u"Show on All Workspaces"_s);
    mnuTransparent = mnupopup->addAction(u"Transparent Background"_s);
    mnuTray = mnupopup->addAction(u"Show Tray Icon"_s);
    // Qt flips a checkable entry before it emits triggered, so the click methods find the new
    // state in isChecked().
    for (QAction* entry : {mnuBelow, mnuSticky, mnuTransparent, mnuTray})
        entry->setCheckable(true);
    s2 = mnupopup->addSeparator();
    mnuAbout = mnupopup->addAction(u"About..."_s);
    mnuExit = mnupopup->addAction(u"Exit"_s);

    // setChecked() does not emit triggered, so preparePopup can set the check marks without
    // running the click methods. With toggled it would write the options back to the scene.
    connect(mnuPrefs, &QAction::triggered, this, [this] { mnuPrefs_Click(); });
    connect(mnuLoad, &QAction::triggered, this, [this] { mnuLoad_Click(); });
    connect(mnuEdit, &QAction::triggered, this, [this] { mnuEdit_Click(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { mnuAbout_Click(); });
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    connect(mnuBelow, &QAction::triggered, this, [this] { mnuBelow_Click(); });
    connect(mnuSticky, &QAction::triggered, this, [this] { mnuSticky_Click(); });
    connect(mnuTransparent, &QAction::triggered, this, [this] { mnuTransparent_Click(); });
    connect(mnuTray, &QAction::triggered, this, [this] { mnuTray_Click(); });
}

void menuhost::setPopupHook(std::function<void(QMenu*, const QPoint&)> hook)
{
    m_popupHook = std::move(hook);
}

void menuhost::preparePopup(ZEMScene* scene)
{
    m_scene = scene;
    // Without a scene the entries show the default options and the loop below disables them.
    // mnuTray is not in that loop, as its state does not come from a scene.
    const DisplayOptions shown = scene ? scene->displayOptions() : DisplayOptions();
    mnuBelow->setChecked(shown.keepBelow);
    mnuSticky->setChecked(shown.allWorkspaces);
    mnuTransparent->setChecked(shown.transparent);
    for (QAction* entry : {mnuBelow, mnuSticky, mnuTransparent})
        entry->setEnabled(scene != nullptr);
    mnuTray->setChecked(SceneTray::wanted());
}

void menuhost::ShowPopup(const QPoint& globalPos, ZEMScene* scene)
{
    preparePopup(scene);
    if (m_popupHook) {
        m_popupHook(mnupopup, globalPos);
        return;
    }
    // exec runs an event loop of its own, so the scene can be destroyed while the menu is up.
    // m_scene then turns null, where a plain pointer would dangle.
    mnupopup->exec(globalPos);
}

void menuhost::mnuPrefs_Click()
{
    // A dialog still open is brought forward, not doubled. Closing deletes it through
    // WA_DeleteOnClose, which turns m_prefs null, so the next call builds a new one that asks for
    // the current default again.
    if (m_prefs) {
        bringForward(m_prefs);
        return;
    }
    // Parentless, so that it counts as an open window of its own and outlives any scene window.
    m_prefs = new frmDefault(m_context);
    m_prefs->setAttribute(Qt::WA_DeleteOnClose);
    m_prefs->show();
}

void menuhost::mnuLoad_Click()
{
    if (dlg2.ShowOpen(nullptr))
        m_context.zemMain().OpenSceneWindow(dlg2.FileName());
}

void menuhost::mnuEdit_Click()
{
    // The window may have gone meanwhile (a menu opened from it runs no action of it, though).
    ZEMScene* scene = m_scene;
    if (!scene || scene->isClosing())
        return;
    // A scene the user cannot change is edited as a copy of their own, if they want one.
    const ScenePath file = EditCopy::sceneToEdit(*scene);
    // An empty path means there is no file to hand to the editor, and the command ends without a
    // message.
    if (file.isEmpty())
        return;
    QString message;
    if (!SceneEditorLauncher::start(m_context.shell(), m_programFolder, file, &message))
        MessageBox::show(scene, message);
}

void menuhost::mnuAbout_Click()
{
    if (m_about) {
        bringForward(m_about);
        return;
    }
    m_about = new frmAbout(AboutVariant::runtime(), m_context.shell());
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->show();
}

void menuhost::mnuExit_Click()
{
    m_context.zemMain().endDesktop(0);
}

ZEMScene* menuhost::popupScene() const
{
    return m_scene;
}

void menuhost::mnuBelow_Click()
{
    if (!m_scene)
        return;
    // Starts from the options the window has now and changes one field, so the others keep their
    // values: ticking this entry for a transparent window leaves it transparent.
    DisplayOptions options = m_scene->displayOptions();
    options.keepBelow = mnuBelow->isChecked();
    m_scene->setDisplayOptions(options);
}

void menuhost::mnuSticky_Click()
{
    if (!m_scene)
        return;
    DisplayOptions options = m_scene->displayOptions();
    options.allWorkspaces = mnuSticky->isChecked();
    m_scene->setDisplayOptions(options);
}

void menuhost::mnuTray_Click()
{
    m_context.tray().setWanted(mnuTray->isChecked());
}

void menuhost::mnuTransparent_Click()
{
    if (!m_scene)
        return;
    DisplayOptions options = m_scene->displayOptions();
    options.transparent = mnuTransparent->isChecked();
    m_scene->setDisplayOptions(options);
}

} // namespace zem
