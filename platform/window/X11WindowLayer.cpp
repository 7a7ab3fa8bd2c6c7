/*
 * Carries out workspace, compositor and input region requests for widgets by talking to the X
 * server over a borrowed connection. The factory picks the layer; the public methods turn a widget
 * into its X window id and work on that through the private helpers. Questions wait for their
 * reply, so each costs a round trip, while changes are only queued and need the xcb_flush that
 * follows them. A failed reply comes back as null, and the helpers then fall back to a default
 * instead of reporting an error.
 */
#include "platform/window/X11WindowLayer.h"

#include "platform/window/NoWindowLayer.h"
#include "platform/window/SwayWindowLayer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zem {

namespace {

// xcb replies are malloc'ed and freed by the caller.
template<typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// A null reply is fine here: unique_ptr does not call its deleter for null, and callers test the
// result before using it.
template<typename T> Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

constexpr uint32_t kRemove = 0;
constexpr uint32_t kAdd = 1;
constexpr uint32_t kSourceApplication = 1;
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

// X rectangles hold 16-bit coordinates, and converting a double outside that range is undefined.
// Clamping first turns 40000 into 32767.
int16_t clamp16(double v)
{
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

} // namespace

std::unique_ptr<WindowLayer> makeWindowLayer()
{
    // The native interface is null when Qt runs on another platform than xcb. That case, a missing
    // application and a missing connection all end at NoWindowLayer.
    if (const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* connection = x11->connection()) {
            auto layer = std::make_unique<X11WindowLayer>(connection);
            // On Xwayland under sway, which takes positions and workspaces through its IPC only.
            if (const QByteArray sway = qgetenv("SWAYSOCK"); !sway.isEmpty())
                return std::make_unique<SwayWindowLayer>(std::move(layer), SwayIpc(sway));
            return layer;
        }
    }
    return std::make_unique<NoWindowLayer>();
}

X11WindowLayer::X11WindowLayer(xcb_connection_t* connection) : m_connection(connection) {}

// Interning costs a round trip, so results are kept for the life of the layer. This includes
// XCB_ATOM_NONE after a failed request, which is not tried again.
uint32_t X11WindowLayer::atom(const QByteArray& name)
{
    if (const auto found = m_atoms.constFind(name); found != m_atoms.cend())
        return *found;
    const auto r = reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr));
    const uint32_t value = r ? r->atom : uint32_t(XCB_ATOM_NONE);
    m_atoms.insert(name, value);
    return value;
}

// When the server does not know the window, the first screen's root stands in for its own.
uint32_t X11WindowLayer::rootOf(uint32_t window)
{
    const auto r = reply(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (r)
        return r->root;
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

uint32_t X11WindowLayer::defaultRoot()
{
    // DISPLAY names the default screen after its dot, as in ":0.1"; Qt opens that one.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // The search starts after the colon, so dots in a host name do not count. For ":0.1" the dot
    // is at 2 and number is 1: the loop passes the first screen, counts down to 0 and returns the
    // second. ":0" has no dot and gives the first, as does a number beyond the last screen.
    const qsizetype dot = display.indexOf('.', colon + 1);
    int number = dot > 0 ? display.mid(dot + 1).toInt() : 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it), --number) {
        if (number == 0)
            return it.data->root;
    }
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

// The position of the root among the display's screens, counted from 0; an unknown root counts as
// screen 0.
int X11WindowLayer::screenNumberOf(uint32_t root)
{
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it), ++number) {
        if (it.data->root == root)
            return number;
    }
    return 0;
}

// Reads just the first 32-bit item of a property. A missing property, one of another type or
// format, and a failed request all give nullopt. The value is copied out before the reply is
// freed.
std::optional<uint32_t> X11WindowLayer::propertyValue(uint32_t window, uint32_t property, uint32_t type)
{
    const auto r = reply(
        xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
}

bool X11WindowLayer::windowManagerRunning(uint32_t root)
{
    const std::optional<uint32_t> check = propertyValue(root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    return check && *check != XCB_WINDOW_NONE;
}

// Rewrites the whole list, because the property also holds states that others have set and that
// must survive. The state is erased first even when it is being turned on, so it never appears
// twice.
void X11WindowLayer::setStateProperty(uint32_t window, uint32_t state, bool on)
{
    const uint32_t netWmState = atom("_NET_WM_STATE");
    const auto r = reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024), nullptr));
    std::vector<uint32_t> states;
    if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
        // The length is in bytes and each atom takes four.
        states.assign(values, values + xcb_get_property_value_length(r.get()) / 4);
    }
    std::erase(states, state);
    if (on)
        states.push_back(state);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, netWmState, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
}

// The event goes to the root window, where the window manager listens with these masks, but names
// the client window it is about. The fifth data word stays zero from the initialisation.
void X11WindowLayer::sendToRoot(uint32_t root, uint32_t window, uint32_t type, std::array<uint32_t, 4> data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

void X11WindowLayer::setAllWorkspaces(QWidget* window, bool on)
{
    // winId() creates the native window if there is none yet, so there is an id to set properties
    // on before the first show.
    const auto id = uint32_t(window->winId());
    const uint32_t root = rootOf(id);
    const uint32_t sticky = atom("_NET_WM_STATE_STICKY");
    const uint32_t desktop = atom("_NET_WM_DESKTOP");
    // Both ways of saying it: the sticky state, and the desktop 0xFFFFFFFF ("all"), which is all
    // that some window managers (openbox) take.
    if (window->isVisible() && windowManagerRunning(root)) {
        // A window manager owns the state of a window it manages.
        sendToRoot(root, id, atom("_NET_WM_STATE"), {on ? kAdd : kRemove, sticky, 0, kSourceApplication});
        // Leaving "all desktops" needs a definite desktop to go to, and the current one keeps the
        // window in view. If the root does not name one, desktop 0 is used.
        const uint32_t current = propertyValue(root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL).value_or(0);
        sendToRoot(root, id, desktop, {on ? kAllDesktops : current, kSourceApplication, 0, 0});
    } else {
        // Before that, and with no window manager to take a message, the window's own properties
        // say it, and a window manager reads them when it takes the window.
        setStateProperty(id, sticky, on);
        // When turning off, the desktop property is deleted only if it says "all"; a particular
        // desktop set there is left alone.
        if (on)
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                                &kAllDesktops);
        else if (propertyValue(id, desktop, XCB_ATOM_CARDINAL) == kAllDesktops)
            xcb_delete_property(m_connection, id, desktop);
    }
    xcb_flush(m_connection);
}

bool X11WindowLayer::compositorRunning(QWidget* window)
{
    // Before its native window exists, a window is to show on the display's default screen.
    const uint32_t root =
        window->testAttribute(Qt::WA_WState_Created) ? rootOf(uint32_t(window->winId())) : defaultRoot();
    // Each screen has its own selection, such as _NET_WM_CM_S1 for the second. A compositing
    // manager holds it while it runs, and the server clears the owner when that client goes away.
    const uint32_t selection = atom("_NET_WM_CM_S" + QByteArray::number(screenNumberOf(root)));
    const auto r =
        reply(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

void X11WindowLayer::setInputRegion(QWidget* window, const std::optional<QRegion>& region)
{
    // This reply belongs to xcb's own cache and must not be freed, so it is not wrapped in Reply.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(m_connection, &xcb_shape_id);
    if (!shape || !shape->present)
        return;
    const auto id = uint32_t(window->winId());
    if (!region) {
        // No mask restores the default input shape, the whole window. An empty region is
        // different: it sends zero rectangles below, and the window then takes the pointer
        // nowhere.
        xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_PIXMAP_NONE);
    } else {
        // The region is in device-independent pixels; the window's are device pixels.
        const double ratio = window->devicePixelRatioF();
        std::vector<xcb_rectangle_t> rects;
        rects.reserve(size_t(region->rectCount()));
        for (const QRect& r : *region) {
            // Edges round outwards so that partly covered device pixels count. QRect's right() is
            // the last pixel inside, hence the + 1: at ratio 1.5, a rectangle at 1 of width 1
            // spans 1.5 to 3 and becomes 1 to 3.
            const int16_t left = clamp16(std::floor(r.left() * ratio));
            const int16_t top = clamp16(std::floor(r.top() * ratio));
            const int16_t right = clamp16(std::ceil((r.right() + 1) * ratio));
            const int16_t bottom = clamp16(std::ceil((r.bottom() + 1) * ratio));
            // A rectangle wholly beyond the 16-bit range has both edges clamped to the same value
            // and is left out.
            if (right > left && bottom > top)
                rects.push_back({left, top, uint16_t(right - left), uint16_t(bottom - top)});
        }
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             uint32_t(rects.size()), rects.data());
    }
    xcb_flush(m_connection);
}

} // namespace zem
