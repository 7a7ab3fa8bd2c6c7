#pragma once

#include "runtime/OpenFileDialog.h"

#include "runtime/frmDefault.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

namespace zem {

class RuntimeContext;
class ZEMScene;

// Owns the one popup menu that every scene window shows on a right-click on its background, and the
// dialog that menu opens scenes with. Never shown; its RuntimeContext makes it the first time it is
// needed (context.menus()) and keeps it for the program's life. Its commands do not depend on the
// window the menu was opened in, except "Edit This Scene...", which edits that window's scene file,
// and the three display entries, which show and change that window's display options.
class menuhost : public QWidget {
    Q_OBJECT
public:
    explicit menuhost(RuntimeContext& context);

    QMenu* mnupopup = nullptr;
    QAction* mnuPrefs = nullptr;
    QAction* s1 = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuUnload = nullptr; // always disabled
    QAction* mnuBelow = nullptr;  // checkable, as are the next two
    QAction* mnuSticky = nullptr;
    QAction* mnuTransparent = nullptr;
    QAction* mnuTray = nullptr; // checkable: the tray icon shown
    QAction* s2 = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuExit = nullptr;
    OpenFileDialog dlg2;

    // Shows mnupopup at the position and returns once an entry was chosen or the menu dismissed;
    // scene is the window it was opened in (none: the display entries are disabled).
    void ShowPopup(const QPoint& globalPos, ZEMScene* scene = nullptr);
    // Sets the menu up for the window it is about to open for, as ShowPopup does: the tray icon's
    // menu shows these entries for the scene chosen in it.
    void preparePopup(ZEMScene* scene);

    void mnuPrefs_Click();
    void mnuLoad_Click();
    // Starts the scene editor on the scene file of the menu's window.
    void mnuEdit_Click();
    void mnuAbout_Click();
    void mnuExit_Click();
    // The display entries: each gives the window the menu was opened in its entry's checked state.
    void mnuBelow_Click();
    void mnuSticky_Click();
    void mnuTransparent_Click();
    // Shows or hides the tray icon, and remembers it.
    void mnuTray_Click();

    // The window the menu was last opened in, while it exists.
    ZEMScene* popupScene() const;

    // The dialogs opened from the menu, while they are open.
    frmDefault* preferencesDialog() const { return m_prefs; }
    QDialog* aboutBox() const { return m_about; }

    // Test hook: called instead of running the menu.
    void setPopupHook(std::function<void(QMenu* menu, const QPoint& globalPos)> hook);
    // Where the editor is looked for beside the runtime: the program's own folder unless set.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

private:
    RuntimeContext& m_context;
    std::function<void(QMenu*, const QPoint&)> m_popupHook;
    QPointer<frmDefault> m_prefs;
    QPointer<QDialog> m_about;
    QPointer<ZEMScene> m_scene;
    QString m_programFolder;
};

} // namespace zem
