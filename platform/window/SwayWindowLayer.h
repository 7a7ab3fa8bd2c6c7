#pragma once

#include "platform/window/SwayIpc.h"
#include "platform/window/WindowLayer.h"

#include <QHash>
#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

namespace zem {

// How often a window sway does not know yet is tried again.
struct SwayRetry {
    int intervalMs = 100;
    int attempts = 30;
};

// The window layer under sway, for windows on Xwayland: sway puts a new floating X11 window in the
// middle of its output whatever position it asks for, and reads no workspace property. Each window's
// position and its all-workspaces state are therefore told through sway's IPC once the window shows,
// and again when they change: "[id=<X11 window>] floating enable, move absolute position X Y, sticky
// enable". A window sway does not know yet (it maps it a moment after the X server does) is tried
// again a few times. Everything else is the X11 layer's.
class SwayWindowLayer : public QObject, public WindowLayer {
    Q_OBJECT
public:
    SwayWindowLayer(std::unique_ptr<WindowLayer> inner, SwayIpc ipc, SwayRetry retry = {});
    ~SwayWindowLayer() override;

    void setAllWorkspaces(QWidget* window, bool on) override;
    bool compositorRunning(QWidget* window) override;
    void setInputRegion(QWidget* window, const std::optional<QRegion>& region) override;
    void setPosition(QWidget* window, const QPoint& topLeft) override;

    // The command for a window: its X11 id, where it stands in sway's pixels, and whether it is to
    // show on every workspace (nullopt: as sway has it).
    static QString command(quint32 windowId, const std::optional<QPoint>& position, std::optional<bool> sticky);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State {
        std::optional<QPoint> position; // device-independent pixels
        std::optional<bool> sticky;
        bool shown = false;
        int attemptsLeft = 0;
    };
    State& stateOf(QWidget* window);
    void tell(QWidget* window);

    std::unique_ptr<WindowLayer> m_inner;
    SwayIpc m_ipc;
    SwayRetry m_retry;
    QHash<QWidget*, State> m_windows;
};

} // namespace zem
