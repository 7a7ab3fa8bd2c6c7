#pragma once

#include <QString>

namespace zem {

// Whether the runtime's scene windows should go on the desktop layer of a Wayland compositor (the
// layer shell): when WAYLAND_DISPLAY names one and Qt runs on xcb (XWayland, for its menus and
// dialogs), unless ZEM_WINDOW_BACKEND is "xcb", which keeps them X11 windows. Everywhere else they
// are X11 windows, or whatever Qt's platform makes them. The compositor must then also offer the
// layer shell.
bool layerShellWanted(const QString& windowBackend, const QString& waylandDisplay, const QString& qtPlatform);

} // namespace zem
