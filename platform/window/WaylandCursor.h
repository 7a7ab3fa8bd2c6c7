#pragma once

#include "platform/window/ShmBuffers.h"

#include <QCursor>

#include <cstdint>
#include <map>

struct wl_compositor;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

namespace zem {

// The pointer's image over our surfaces: a shape of the cursor theme (libwayland-cursor, the theme and
// size of XCURSOR_THEME and XCURSOR_SIZE), or a cursor's own bitmap or pixmap, at the scale of the
// output under the pointer.
class WaylandCursor {
public:
    WaylandCursor(wl_compositor* compositor, wl_shm* shm);
    ~WaylandCursor();
    WaylandCursor(const WaylandCursor&) = delete;
    WaylandCursor& operator=(const WaylandCursor&) = delete;

    // Sets the pointer's image, for the enter event of this serial.
    void show(wl_pointer* pointer, uint32_t serial, const QCursor& cursor, int scale);

private:
    wl_cursor_theme* theme(int scale);
    bool showThemed(wl_pointer* pointer, uint32_t serial, Qt::CursorShape shape, int scale);
    void showImage(wl_pointer* pointer, uint32_t serial, const QCursor& cursor, int scale);

    wl_shm* m_shm;
    wl_surface* m_surface;
    std::map<int, wl_cursor_theme*> m_themes; // by scale
    ShmBuffers m_buffers;
};

} // namespace zem
