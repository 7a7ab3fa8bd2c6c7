#pragma once

#include "platform/window/WaylandPointer.h"
#include "platform/window/WindowLayer.h"

#include <QObject>

#include <memory>
#include <vector>

struct wl_surface;

namespace zem {

class WaylandConnection;
class WaylandPointer;

// The window layer of a Wayland compositor that offers the layer shell, for desktop windows whose
// positions the compositor would not honour as windows: each window shown on the desktop layer gets
// a surface of its own on a private Wayland connection (LayerSurface), anchored to the top-left
// corner of the output it falls on with its place as margins, on the bottom layer (the background
// one while kept below), on every workspace. Qt stays on xcb, through XWayland, for menus, dialogs
// and tooltips, which open at the places the windows' geometry gives. The surface shows what the
// window paints, from QWidget::render, and the pointer over it becomes the window's mouse events
// (SurfaceInput). Everything else, and every window once the compositor has gone, is the X11
// layer's: the windows then become X11 windows again, and one Errlog line says so.
class LayerShellWindowLayer : public QObject, public WindowLayer {
    Q_OBJECT
public:
    LayerShellWindowLayer(std::unique_ptr<WaylandConnection> connection, std::unique_ptr<WindowLayer> fallback);
    ~LayerShellWindowLayer() override;

    void setAllWorkspaces(QWidget* window, bool on) override;
    bool compositorRunning(QWidget* window) override;
    void setInputRegion(QWidget* window, const std::optional<QRegion>& region) override;
    void setPosition(QWidget* window, const QPoint& topLeft) override;
    bool showOnDesktopLayer(QWidget* window, bool keepBelow, const std::function<void()>& lost) override;
    void damage(QWidget* window, const QRect& area) override;
    std::optional<QPoint> pointerPosition() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Shown;
    Shown* find(const QWidget* window) const;
    Shown* find(const wl_surface* surface) const;
    // Makes, moves or drops the window's surface; showing: the window is about to show.
    void place(Shown& shown, bool showing = false);
    void placeAll();
    void dropSurface(Shown& shown);
    void pointerEvent(wl_surface* surface, const WaylandPointer::Event& event);
    void updateCursor(Shown& shown);
    // Every window let go of, with its surface and input; returned for what is still to be done.
    std::vector<std::unique_ptr<Shown>> releaseAll();
    void connectionLost();

    std::unique_ptr<WaylandConnection> m_connection;
    std::unique_ptr<WindowLayer> m_fallback;
    std::unique_ptr<WaylandPointer> m_pointer;
    std::vector<std::unique_ptr<Shown>> m_shown;
    bool m_lost = false;
};

} // namespace zem
