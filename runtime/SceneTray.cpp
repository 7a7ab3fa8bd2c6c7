/*
 * Shows a tray icon whose menu has a submenu for each open scene window, then Exit. The menu is
 * built anew whenever it is about to show, from the windows open at that moment. The submenus
 * share the menu host's actions, so the host is prepared for a scene as that scene's submenu
 * opens. A setting decides whether the icon shows; it is made on first showing and afterwards only
 * hidden.
 */
#include "runtime/SceneTray.h"

#include "platform/settings/Settings.h"
#include "runtime/RuntimeContext.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "runtime/menuhost.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zem {

namespace {
const QString kSection = u"Tray"_s;
const QString kKey = u"Show"_s;

QString shownName(const ZEMScene* scene)
{
    return QFileInfo(scene->scenePath()).fileName();
}

// The open scene windows by their files' names, then their paths.
QList<ZEMScene*> openScenes()
{
    QList<ZEMScene*> scenes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* scene = qobject_cast<ZEMScene*>(w); scene && !scene->isClosing() && scene->isVisible())
            scenes.append(scene);
    }
    std::stable_sort(scenes.begin(), scenes.end(), [](const ZEMScene* a, const ZEMScene* b) {
        const int byName = QString::localeAwareCompare(shownName(a), shownName(b));
        // Names that compare equal fall back on the path, so two files called alike in different
        // folders keep a fixed order.
        return byName != 0 ? byName < 0 : a->scenePath() < b->scenePath();
    });
    return scenes;
}
} // namespace

SceneTray::SceneTray(RuntimeContext& context) : m_context(context), m_menu(std::make_unique<QMenu>())
{
    m_exit = new QAction(u"Exit"_s, this);
    connect(m_exit, &QAction::triggered, this, [this] { m_context.zemMain().endDesktop(0); });
    connect(m_menu.get(), &QMenu::aboutToShow, this, &SceneTray::rebuildMenu);
    // Fills the menu once now, so that it has entries before its first aboutToShow.
    rebuildMenu();
}

SceneTray::~SceneTray()
{
    qDeleteAll(m_submenus);
}

bool SceneTray::wanted()
{
    // Only the exact text "false" turns the icon off; "0" or "False" would count as wanted.
    return getSetting(ZEMMain::settingsApplication(), kSection, kKey, u"true"_s) != u"false"_s;
}

void SceneTray::setWanted(bool shown)
{
    saveSetting(ZEMMain::settingsApplication(), kSection, kKey, shown ? u"true"_s : u"false"_s);
    if (shown)
        showIfWanted();
    else if (m_icon)
        m_icon->hide();
}

void SceneTray::showIfWanted()
{
    if (!wanted())
        return;
    if (!m_icon) {
        const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_DesktopIcon);
        m_icon = std::make_unique<QSystemTrayIcon>(QIcon::fromTheme(u"zem-desktop"_s, fallback));
        m_icon->setToolTip(ZEMMain::applicationTitle());
        m_icon->setContextMenu(m_menu.get());
        // A left click opens the same menu: the icon has nothing else to do.
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
    }
    m_icon->show();
}

void SceneTray::rebuildMenu()
{
    // m_exit is a child of this object, not of the menu, so it survives clear() and can be added
    // again.
    m_menu->clear();
    // addMenu takes no ownership, so the submenus are deleted by hand; the host's actions in them
    // live on.
    qDeleteAll(m_submenus);
    m_submenus.clear();
    m_listed.clear();
    menuhost& host = m_context.menus();
    for (ZEMScene* scene : openScenes()) {
        QPointer<ZEMScene> target(scene);
        // Each scene's submenu holds the popup menu's own entries, set up for that scene as it opens.
        auto* submenu = new QMenu(shownName(scene));
        submenu->addActions(host.mnupopup->actions());
        connect(submenu, &QMenu::aboutToShow, this, [this, target] { m_context.menus().preparePopup(target); });
        m_menu->addMenu(submenu);
        m_submenus.push_back(submenu);
        m_listed.append(target);
    }
    m_menu->addSeparator();
    m_menu->addAction(m_exit);
}

// A window destroyed since the last rebuild appears as nullptr, so callers must check each entry.
QList<ZEMScene*> SceneTray::listedScenes() const
{
    QList<ZEMScene*> scenes;
    for (const QPointer<ZEMScene>& scene : m_listed)
        scenes.append(scene.data());
    return scenes;
}

} // namespace zem
