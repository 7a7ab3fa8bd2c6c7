/*
 * Turns libwayland's pointer callbacks into events and hands them to the handler together with the
 * focused surface. Enter sets that surface and leave clears it; without one, deliver drops the
 * event. Enter, leave, motion and button events go out at once, while scrolling is added up over
 * several callbacks and leaves as one event from flushAxis. seatChanged takes and drops the
 * wl_pointer, so it has to run again whenever the seat gains or loses its pointer.
 */
#include "platform/window/WaylandPointer.h"

#include "platform/window/WaylandConnection.h"
#include "platform/window/WaylandGlue.h"

#include <linux/input-event-codes.h>

namespace zem {

namespace {

constexpr int kAngleStep = 120; // one wheel step, in eighths of a degree
// Scroll distance of one wheel step as compositors report it.
constexpr double kWheelStepDistance = 15.0;

// Codes not listed here become Qt::NoButton, which button() takes as the sign to send nothing.
Qt::MouseButton qtButton(uint32_t code)
{
    switch (code) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    case BTN_SIDE:
        return Qt::BackButton;
    case BTN_EXTRA:
        return Qt::ForwardButton;
    default:
        return Qt::NoButton;
    }
}

// wl_fixed_t is a signed number with 8 fractional bits, so 384 becomes 1.5.
QPointF point(wl_fixed_t x, wl_fixed_t y)
{
    return QPointF(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

} // namespace

// The connection is kept by reference and must outlive this object. The seat may already have its
// pointer by now, so the constructor looks for it at once.
WaylandPointer::WaylandPointer(WaylandConnection& connection, Handler handler)
    : m_connection(connection), m_handler(std::move(handler)), m_cursor(connection.compositor(), connection.shm())
{
    seatChanged();
}

WaylandPointer::~WaylandPointer()
{
    // The release request tells the compositor that the pointer is no longer used, but it exists
    // only from a certain protocol version. For an older pointer only the client's proxy can be
    // destroyed.
    if (m_pointer) {
        if (wl_pointer_get_version(m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(m_pointer);
        else
            wl_pointer_destroy(m_pointer);
    }
}

void WaylandPointer::setCursor(const QCursor& cursor, int scale)
{
    // A cursor image can be set only while the pointer is on one of our surfaces, and the request
    // must carry the serial of the latest enter. Without focus the call has no effect and is not
    // remembered.
    if (!m_pointer || !m_focus)
        return;
    m_cursor.show(m_pointer, m_enterSerial, cursor, scale);
    m_connection.flush();
}

void WaylandPointer::deliver(const Event& event)
{
    if (m_focus && m_handler)
        m_handler(m_focus, event);
}

void WaylandPointer::seatChanged()
{
    // Static because libwayland keeps the address of the listener, not a copy, for as long as the
    // proxy lives.
    static const wl_pointer_listener listener = {
        .enter = &WaylandPointer::enter,
        .leave = &WaylandPointer::leave,
        .motion = &WaylandPointer::motion,
        .button = &WaylandPointer::button,
        .axis = &WaylandPointer::axis,
        .frame = &WaylandPointer::frame,
        .axis_source = &WaylandPointer::axisSource,
        .axis_stop = &WaylandPointer::axisStop,
        .axis_discrete = &WaylandPointer::axisDiscrete,
        .axis_value120 = &WaylandPointer::axisValue120,
    };
    // Acts only when the seat and m_pointer disagree, so repeated calls neither take a second
    // pointer nor add the listener twice.
    const bool hasPointer = m_connection.seat() && m_connection.seatHasPointer();
    if (hasPointer && !m_pointer) {
        m_pointer = wl_seat_get_pointer(m_connection.seat());
        wl_pointer_add_listener(m_pointer, &listener, this);
    } else if (!hasPointer && m_pointer) {
        // Once the proxy is gone no leave callback can come, so the handler gets its Leave from
        // here. It must go out before m_focus is cleared, or deliver would drop it.
        if (m_focus) {
            Event gone;
            gone.kind = Event::Kind::Leave;
            deliver(gone);
            m_focus = nullptr;
        }
        wl_pointer_destroy(m_pointer);
        m_pointer = nullptr;
    }
}

void WaylandPointer::enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    auto* self = static_cast<WaylandPointer*>(data);
    // Focus comes first, because deliver reads it to address the Enter event.
    self->m_focus = surface;
    self->m_enterSerial = serial;
    self->m_position = point(x, y);
    Event event;
    event.kind = Event::Kind::Enter;
    event.position = self->m_position;
    self->deliver(event);
}

void WaylandPointer::leave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    auto* self = static_cast<WaylandPointer*>(data);
    // A scroll still waiting for its frame belongs to the surface being left. It goes out while
    // m_focus is still set, before the Leave event; after that it would have no receiver.
    self->flushAxis();
    Event event;
    event.kind = Event::Kind::Leave;
    event.position = self->m_position;
    self->deliver(event);
    self->m_focus = nullptr;
}

void WaylandPointer::motion(void* data, wl_pointer*, uint32_t time, wl_fixed_t x, wl_fixed_t y)
{
    auto* self = static_cast<WaylandPointer*>(data);
    self->m_position = point(x, y);
    Event event;
    event.kind = Event::Kind::Motion;
    event.position = self->m_position;
    event.time = time;
    self->deliver(event);
}

void WaylandPointer::button(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state)
{
    auto* self = static_cast<WaylandPointer*>(data);
    Event event;
    event.kind = Event::Kind::Button;
    event.position = self->m_position;
    event.button = qtButton(button);
    event.pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    event.time = time;
    if (event.button != Qt::NoButton)
        self->deliver(event);
}

// Adds up the distance for each direction, so a diagonal scroll reported as two callbacks in one
// frame becomes one event.
void WaylandPointer::axis(void* data, wl_pointer* pointer, uint32_t time, uint32_t axis, wl_fixed_t value)
{
    auto* self = static_cast<WaylandPointer*>(data);
    const double distance = wl_fixed_to_double(value);
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
        self->m_axisValue.ry() += distance;
    else
        self->m_axisValue.rx() += distance;
    self->m_axisTime = time;
    self->m_axisPending = true;
    // Before version 5 there are no frames: each scroll stands alone.
    if (wl_pointer_get_version(pointer) < WL_POINTER_FRAME_SINCE_VERSION)
        self->flushAxis();
}

// Counts whole wheel steps beside the distance. Only axis() marks a scroll as pending, so the
// steps go out together with a distance.
void WaylandPointer::axisDiscrete(void* data, wl_pointer*, uint32_t axis, int32_t discrete)
{
    auto* self = static_cast<WaylandPointer*>(data);
    if (axis == WL_POINTER_AXIS_VERTICAL_SCROLL)
        self->m_axisSteps.ry() += discrete;
    else
        self->m_axisSteps.rx() += discrete;
}

void WaylandPointer::frame(void* data, wl_pointer*)
{
    static_cast<WaylandPointer*>(data)->flushAxis();
}

// Sends the gathered scroll as one event. A frame that closes only motion or buttons finds nothing
// pending and sends nothing.
void WaylandPointer::flushAxis()
{
    if (!m_axisPending)
        return;
    Event event;
    event.kind = Event::Kind::Axis;
    event.position = m_position;
    event.time = m_axisTime;
    // Wayland counts down and right as positive; Qt counts away from the user.
    const QPointF steps = m_axisSteps.isNull() ? m_axisValue / kWheelStepDistance : QPointF(m_axisSteps);
    // Two steps down with a distance of 30 give an angle of -240 and a pixel delta of -30. With no
    // step count, a distance of 5 is a third of a step and gives -40.
    event.angleDelta = -(steps * kAngleStep).toPoint();
    event.pixelDelta = -m_axisValue.toPoint();
    // Cleared before the handler runs, so a call that comes back here from the handler does not
    // send the same scroll twice.
    m_axisValue = QPointF();
    m_axisSteps = QPoint();
    m_axisPending = false;
    deliver(event);
}

} // namespace zem
