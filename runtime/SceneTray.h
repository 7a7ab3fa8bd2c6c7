#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zem {

class RuntimeContext;
class ZEMScene;

// The runtime's icon in the system tray, a way to every scene's menu that no display option can take
// away: its menu lists the open scenes by name, each with the popup menu of its window, and then
// "Exit".
// Shown while the user wants it ("Show Tray Icon", remembered); where no tray runs, Qt docks it once
// one starts. One per program, owned by its RuntimeContext.
class SceneTray : public QObject {
    Q_OBJECT
public:
    explicit SceneTray(RuntimeContext& context);
    ~SceneTray() override;

    // Kept in the runtime's settings: section Tray, key Show ("true" unless the user turned it off).
    static bool wanted();
    // Shows or hides the icon and remembers the choice.
    void setWanted(bool shown);
    // Shows the icon when the user wants it; called once the first scene is open.
    void showIfWanted();

    QSystemTrayIcon* icon() const { return m_icon.get(); }
    QMenu* menu() const { return m_menu.get(); }
    QAction* exitEntry() const { return m_exit; }
    // Makes the menu's list of scenes anew, as the menu does each time it opens.
    void rebuildMenu();
    // The scene each scene entry's submenu serves, in the order of the menu.
    QList<ZEMScene*> listedScenes() const;

private:
    RuntimeContext& m_context;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QAction* m_exit = nullptr;
    QList<QPointer<ZEMScene>> m_listed;
    std::vector<QMenu*> m_submenus; // owned; one per listed scene
};

} // namespace zem
