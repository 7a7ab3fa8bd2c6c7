#pragma once

#include "platform/window/WaylandCursor.h"

#include <QPoint>
#include <QPointF>

#include <cstdint>
#include <functional>

struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace zem {

class WaylandConnection;

// The seat's pointer over our surfaces: its events, each in the coordinates of the surface it is on,
// handed to whoever shows that surface, and the image it shows there.
class WaylandPointer {
public:
    struct Event {
        enum class Kind { Enter, Leave, Motion, Button, Axis };
        Kind kind = Kind::Motion;
        QPointF position; // surface coordinates
        Qt::MouseButton button = Qt::NoButton;
        bool pressed = false;
        uint32_t time = 0; // milliseconds
        QPoint angleDelta; // eighths of a degree, Qt's sign: positive away from the user
        QPoint pixelDelta;
    };
    using Handler = std::function<void(wl_surface* surface, const Event& event)>;

    WaylandPointer(WaylandConnection& connection, Handler handler);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // The surface the pointer is over (none: nullptr) and where on it.
    wl_surface* focus() const { return m_focus; }
    QPointF position() const { return m_position; }
    // The image over the surface the pointer is on, drawn at scale.
    void setCursor(const QCursor& cursor, int scale);
    // Takes the seat's pointer, or lets it go, as the seat has one or not.
    void seatChanged();

private:
    void deliver(const Event& event);
    void flushAxis();

    static void enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, int32_t x, int32_t y);
    static void leave(void* data, wl_pointer*, uint32_t serial, wl_surface* surface);
    static void motion(void* data, wl_pointer*, uint32_t time, int32_t x, int32_t y);
    static void button(void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button, uint32_t state);
    static void axis(void* data, wl_pointer*, uint32_t time, uint32_t axis, int32_t value);
    static void frame(void* data, wl_pointer*);
    static void axisSource(void*, wl_pointer*, uint32_t) {}
    static void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
    static void axisDiscrete(void* data, wl_pointer*, uint32_t axis, int32_t discrete);
    static void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

    WaylandConnection& m_connection;
    Handler m_handler;
    wl_pointer* m_pointer = nullptr;
    WaylandCursor m_cursor;
    wl_surface* m_focus = nullptr;
    uint32_t m_enterSerial = 0;
    QPointF m_position;
    // A scroll gathered until its frame.
    QPointF m_axisValue;
    QPoint m_axisSteps;
    uint32_t m_axisTime = 0;
    bool m_axisPending = false;
};

} // namespace zem
