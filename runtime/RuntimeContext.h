#pragma once

#include "platform/dialogs/RunDialog.h"
#include "runtime/SceneFileWatcher.h"
#include "runtime/ZEMMain.h"

#include <QSet>
#include <QString>

#include <memory>

namespace zem {

class PowerBackend;
class SystemSampler;
class ShellBackend;
class WindowLayer;
class SceneTray;
class menuhost;

// What the runtime's windows and dialogs share, one per program: made in main.cpp after the
// QApplication (so that it goes before it), and by each test with recording backends. Every scene
// window, frmDefault and the menu host get it through their constructors.
class RuntimeContext {
public:
    // The backends are not owned and must outlive the context.
    RuntimeContext(ShellBackend& shell, PowerBackend& power);
    ~RuntimeContext();
    RuntimeContext(const RuntimeContext&) = delete;
    RuntimeContext& operator=(const RuntimeContext&) = delete;

    // The start-up module (StartDesktop, OpenSceneWindow, DefaultScenePath, ...), with the command
    // line, the "ended" flag and the font set-up.
    ZEMMain& zemMain() { return m_zemMain; }
    // The one popup menu host, serving every scene window; made the first time it is asked for.
    menuhost& menus();
    // The tray icon with every scene's menu; made the first time it is asked for.
    SceneTray& tray();
    // Through which items, the Run dialog and the about box start programs, and the shut-down dialog
    // asks the system.
    ShellBackend& shell() const { return m_shell; }
    PowerBackend& power() const { return m_power; }
    // The Run dialog's commands of this session.
    RunHistory& runHistory() { return m_runHistory; }
    // What the window system does for scene windows beyond Qt (workspaces, compositor, input region):
    // the platform's own, made with the context, unless a test sets its own (not owned).
    WindowLayer& windowLayer() const { return *m_windowLayer; }
    void setWindowLayer(WindowLayer& layer) { m_windowLayer = &layer; }
    // The one reader of the machine's state for every window's System Info labels; made when a
    // window first shows one, so that scenes without them read nothing.
    SystemSampler& systemSampler();
    bool hasSystemSampler() const { return m_systemSampler != nullptr; }
    // Tests read copies of /proc and /sys files through a sampler of their own.
    void setSystemSampler(std::unique_ptr<SystemSampler> sampler);
    // True the first time a System Info value that cannot be read is named: the error log names
    // each once.
    bool firstSystemValueFailure(const QString& token);
    // How the scene windows follow their files; tests make it quicker.
    const SceneFileWatcher::Timing& watchTiming() const { return m_watchTiming; }
    void setWatchTiming(const SceneFileWatcher::Timing& timing) { m_watchTiming = timing; }

private:
    ShellBackend& m_shell;
    PowerBackend& m_power;
    RunHistory m_runHistory;
    SceneFileWatcher::Timing m_watchTiming;
    std::unique_ptr<WindowLayer> m_platformLayer;
    WindowLayer* m_windowLayer;
    ZEMMain m_zemMain;
    std::unique_ptr<SystemSampler> m_systemSampler;
    QSet<QString> m_systemFailures;
    std::unique_ptr<menuhost> m_menus;
    std::unique_ptr<SceneTray> m_tray; // declared last, so gone first: its menus show the host's entries
};

} // namespace zem
