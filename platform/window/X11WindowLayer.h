#pragma once

#include "platform/window/WindowLayer.h"

#include <QByteArray>
#include <QHash>

#include <array>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace zem {

// The window layer of X11, on Qt's own xcb connection: _NET_WM_STATE_STICKY and _NET_WM_DESKTOP
// 0xFFFFFFFF for all workspaces (client messages to the root window for a managed window; for one
// not yet shown, or with no window manager to take them, the properties themselves), the _NET_WM_CM_S<screen>
// selection's owner for a compositor, and the Shape extension's input region.
class X11WindowLayer : public WindowLayer {
public:
    explicit X11WindowLayer(xcb_connection_t* connection);
    // The layer of X11 on Qt's xcb platform (under sway, SwayWindowLayer around it), otherwise
    // NoWindowLayer. Needs the application.
    static std::unique_ptr<WindowLayer> forApplication();

    void setAllWorkspaces(QWidget* window, bool on) override;
    bool compositorRunning(QWidget* window) override;
    void setInputRegion(QWidget* window, const std::optional<QRegion>& region) override;

private:
    uint32_t atom(const QByteArray& name);
    uint32_t rootOf(uint32_t window);
    uint32_t defaultRoot();
    int screenNumberOf(uint32_t root);
    std::optional<uint32_t> propertyValue(uint32_t window, uint32_t property, uint32_t type);
    bool windowManagerRunning(uint32_t root);
    void setStateProperty(uint32_t window, uint32_t state, bool on);
    void sendToRoot(uint32_t root, uint32_t window, uint32_t type, std::array<uint32_t, 4> data);

    xcb_connection_t* m_connection;
    QHash<QByteArray, uint32_t> m_atoms;
};

} // namespace zem
