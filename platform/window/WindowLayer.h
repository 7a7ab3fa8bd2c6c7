#pragma once

#include <QRegion>

#include <memory>
#include <optional>

class QWidget;

namespace zem {

// What the window system does for a desktop widget beyond what Qt offers: the workspaces a window
// shows on, whether a compositing manager keeps a translucent window's alpha, and where a window
// takes the pointer. X11 in X11WindowLayer; elsewhere, and in tests, NoWindowLayer does nothing.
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
};

// The platform's layer: X11's on the xcb platform (under sway, SwayWindowLayer around it), otherwise
// NoWindowLayer. Needs the application.
std::unique_ptr<WindowLayer> makeWindowLayer();

} // namespace zem
