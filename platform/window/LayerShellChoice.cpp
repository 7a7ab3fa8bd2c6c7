/*
 * Makes the X11 layer first, then wraps it as the fallback of a layer-shell one if the environment
 * asks for that and a Wayland connection with the shell opens; otherwise it is returned alone.
 */
#include "platform/window/LayerShellWindowLayer.h"
#include "platform/window/WaylandConnection.h"
#include "platform/window/WindowBackendChoice.h"
#include "platform/window/X11WindowLayer.h"

#include <QGuiApplication>

namespace zem {

// Built with xcb and libwayland: the layer shell where the compositor offers it, X11 elsewhere.
std::unique_ptr<WindowLayer> makeWindowLayer()
{
    std::unique_ptr<WindowLayer> x11 = X11WindowLayer::forApplication();
    if (!layerShellWanted(qEnvironmentVariable("ZEM_WINDOW_BACKEND"), qEnvironmentVariable("WAYLAND_DISPLAY"),
                          QGuiApplication::platformName()))
        return x11;
    std::unique_ptr<WaylandConnection> connection = WaylandConnection::open();
    if (!connection || !connection->offersLayerShell()) {
        qCDebug(layerShellLog) << "no layer shell: scene windows are X11 windows";
        return x11;
    }
    // The new layer takes ownership of both the connection and its fallback.
    return std::make_unique<LayerShellWindowLayer>(std::move(connection), std::move(x11));
}

} // namespace zem
