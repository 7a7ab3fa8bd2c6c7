#pragma once

#include <QPoint>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zem {

// What the window system does for a desktop widget beyond what Qt offers: the workspaces a window
// shows on, whether a compositing manager keeps a translucent window's alpha, and where a window
// takes the pointer. X11 in X11WindowLayer; on Wayland desktops with a layer shell, surfaces of its own
// in LayerShellWindowLayer; elsewhere, and in tests, NoWindowLayer does nothing.
class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    // On every workspace, or on the current one only. Makes the native window when it has none;
    // taken by the window manager at once when the window shows, or when it shows next.
    virtual void setAllWorkspaces(QWidget* window, bool on) = 0;
    // Whether a compositing manager runs on the screen the window shows on, or is to show on.
    // Asking never makes the window's native window.
    virtual bool compositorRunning(QWidget* window) = 0;
    // Where the window takes the pointer, in its device-independent pixels; nullopt: all of it.
    // Clicks elsewhere go to what lies beneath.
    virtual void setInputRegion(QWidget* window, const std::optional<QRegion>& region) = 0;
    // Where the window is to stand, its top left in device-independent pixels of the desktop, for a
    // window manager that places new windows itself whatever position they ask for (sway). The others
    // take the position from Qt, and nothing more is done.
    virtual void setPosition(QWidget* window, const QPoint& topLeft)
    {
        (void)window;
        (void)topLeft;
    }

    // Shows a desktop window on a surface of the window system's desktop layer, where it has one
    // (Wayland's layer shell), instead of as a top-level window of Qt's: the widget stays shown to
    // Qt but is never mapped, and the surface follows its geometry and visibility, shows what it
    // paints and passes it the pointer. keepBelow puts the surface on the lowest layer. Called
    // again whenever keepBelow changes. False, with nothing done, where there is no such layer or
    // it has gone. Should the layer go later, the window is made a top-level window again, hidden,
    // lost is called, and the window is shown once more.
    virtual bool showOnDesktopLayer([[maybe_unused]] QWidget* window, [[maybe_unused]] bool keepBelow,
                                    [[maybe_unused]] const std::function<void()>& lost)
    {
        return false;
    }
    // What the window paints has changed in area (its device-independent pixels); only a surface
    // of the desktop layer needs to hear it.
    virtual void damage([[maybe_unused]] QWidget* window, [[maybe_unused]] const QRect& area) {}
    // Where the pointer is, globally, when this layer's surfaces take it instead of Qt's platform
    // (which then cannot tell); nullopt when QCursor::pos() knows.
    virtual std::optional<QPoint> pointerPosition() const { return std::nullopt; }
};

// The platform's layer: on the xcb platform the layer shell of the Wayland compositor beneath
// XWayland where it has one (WindowBackendChoice.h), else X11's (under sway, SwayWindowLayer around
// it); otherwise NoWindowLayer. Needs the application.
std::unique_ptr<WindowLayer> makeWindowLayer();

} // namespace zem
