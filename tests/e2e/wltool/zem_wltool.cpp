// A small Wayland client for the end-to-end tests, which run a headless compositor:
//   zem_wltool pointer          moves and clicks the seat's pointer through a virtual pointer, one
//                               command a line on stdin ("move X Y", "down B", "up B", "wheel N",
//                               B 1 left, 2 middle, 3 right), each answered "ok" once the compositor
//                               has taken it
//   zem_wltool clicks R G B     a surface of that colour over every output's background layer that
//                               says "ready" once shown, then "press X Y B" and "release X Y B" for
//                               each button over it, in layout coordinates
#include "platform/window/WaylandGlue.h"

#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends the program with status 2, the status main also returns for wrong usage. Because it does
// not return, the code after each check can rely on what was checked.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "zem_wltool: %s\n", why.c_str());
    std::exit(2);
}

// Milliseconds of the monotonic clock, for the time argument of the pointer requests: 12 s and
// 345000000 ns give 12345. The cast to 32 bits wraps after about 49 days, so the value is good for
// ordering nearby events only.
uint32_t now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// Place and size are in layout coordinates and stay 0 until the xdg_output events arrive. Each one
// lives on the heap because its address is the listener's data and must survive growth of the
// outputs vector.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* logical = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
};

// A global the compositor does not announce leaves its pointer null, so each mode checks the ones
// it needs after connect.
struct Client {
    wl_display* display = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    // Kept as well as passed on, because the seat can report before anyone has set
    // capabilitiesChanged.
    uint32_t capabilities = 0;
    std::function<void(uint32_t)> capabilitiesChanged;
};

void logicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* o = static_cast<Output*>(data);
    o->x = x;
    o->y = y;
}

void logicalSize(void* data, zxdg_output_v1*, int32_t w, int32_t h)
{
    auto* o = static_cast<Output*>(data);
    o->width = w;
    o->height = h;
}

// Place and size are stored as they come and read after the roundtrip in connect, so the event
// that closes a group of changes needs no handling.
void ignoreDone(void*, zxdg_output_v1*) {}
void ignoreText(void*, zxdg_output_v1*, const char*) {}

// libwayland calls handlers by their position in this table and aborts on a null one, so events of
// no interest need an empty function too. The two text events share one.
const zxdg_output_v1_listener kLogicalListener = {logicalPosition, logicalSize, ignoreDone, ignoreText, ignoreText};

// The seat says what it has once bound, and again when that changes: heard from the start.
void seatCapabilities(void* data, wl_seat*, uint32_t caps)
{
    auto* c = static_cast<Client*>(data);
    c->capabilities = caps;
    // Empty until runClicks sets it, and calling an empty std::function would throw.
    if (c->capabilitiesChanged)
        c->capabilitiesChanged(caps);
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seatCapabilities, seatName};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* c = static_cast<Client*>(data);
    const std::string kind = interface;
    // Binding above the announced version is a protocol error, so the lower of the two is taken: a
    // seat announced at 9 is bound at 5, one announced at 3 at 3.
    auto bind = [&](const wl_interface* iface, uint32_t known) {
        return wl_registry_bind(registry, name, iface, std::min(version, known));
    };
    if (kind == wl_compositor_interface.name)
        c->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (kind == wl_shm_interface.name)
        c->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (kind == wl_seat_interface.name && !c->seat) {
        // The first seat wins. The listener is added straight after the bind, before any event of
        // the new object can be dispatched, so its first capabilities are not lost.
        c->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(c->seat, &kSeatListener, c);
    } else if (kind == zwlr_layer_shell_v1_interface.name)
        c->layerShell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 1));
    else if (kind == zxdg_output_manager_v1_interface.name)
        c->outputManager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
    else if (kind == zwlr_virtual_pointer_manager_v1_interface.name)
        c->pointerManager =
            static_cast<zwlr_virtual_pointer_manager_v1*>(bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (kind == wl_output_interface.name) {
        auto o = std::make_unique<Output>();
        o->output = static_cast<wl_output*>(bind(&wl_output_interface, 1));
        c->outputs.push_back(std::move(o));
    }
}

void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {global, globalRemove};

// Fills c in place: the listeners keep its address.
void connect(Client& c)
{
    c.display = wl_display_connect(nullptr);
    if (!c.display)
        die("cannot connect to the compositor");
    wl_registry* registry = wl_display_get_registry(c.display);
    wl_registry_add_listener(registry, &kRegistryListener, &c);
    // This roundtrip delivers the globals. The bind requests made meanwhile are answered later, so
    // seat capabilities may arrive in the next roundtrip or in a later dispatch.
    wl_display_roundtrip(c.display);
    // Done after the first roundtrip and not in global(), because outputs may be announced before
    // the manager. The second roundtrip brings their positions and sizes.
    if (c.outputManager) {
        for (auto& o : c.outputs) {
            o->logical = zxdg_output_manager_v1_get_xdg_output(c.outputManager, o->output);
            zxdg_output_v1_add_listener(o->logical, &kLogicalListener, o.get());
        }
        wl_display_roundtrip(c.display);
    }
}

// --- pointer -----------------------------------------------------------------------------------

uint32_t buttonCode(int button)
{
    // Any number other than 2 or 3 counts as the left button.
    switch (button) {
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return BTN_LEFT;
    }
}

int runPointer()
{
    Client c;
    connect(c);
    if (!c.pointerManager)
        die("the compositor offers no virtual pointer");
    // The bounding box of all outputs, begun inside out so that the first output sets every edge.
    // Two outputs of 1920x1080 at x 0 and 1920 give left 0, right 3840, top 0 and bottom 1080.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (auto& o : c.outputs) {
        left = std::min(left, o->x);
        top = std::min(top, o->y);
        right = std::max(right, o->x + o->width);
        bottom = std::max(bottom, o->y + o->height);
    }
    // Also catches outputs that got no logical size, whose box is empty. The clamps below need a
    // width and height of at least 1.
    if (c.outputs.empty() || right <= left || bottom <= top)
        die("no outputs");
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(c.pointerManager, c.seat);
    std::string line;
    // Ready once the seat has the pointer: programs started after this see it from their start.
    if (wl_display_roundtrip(c.display) < 0)
        die("the compositor went away");
    // This first "ok" answers no command, so the caller must read it before counting answers.
    // std::endl flushes, without which a caller on a pipe would wait.
    std::cout << "ok" << std::endl;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "move") {
            int x = 0, y = 0;
            in >> x >> y;
            // The request takes a position within an extent that starts at 0, so the box's corner
            // is subtracted. With a box from 100 to 2020, x 100 becomes 0 and x 5000 is held at
            // 1919, the last column.
            x = std::clamp(x - left, 0, right - left - 1);
            y = std::clamp(y - top, 0, bottom - top - 1);
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), uint32_t(x), uint32_t(y), uint32_t(right - left),
                                                    uint32_t(bottom - top));
        } else if (verb == "down" || verb == "up") {
            // Stays 1, the left button, when the line has no number.
            int button = 1;
            in >> button;
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonCode(button),
                                           verb == "down" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                          : WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (verb == "wheel") {
            int steps = 1;
            in >> steps;
            // One scroll is an axis source, a distance of 15 for each step and the step count,
            // joined by the frame below. "wheel 2" sends 30 and 2; a negative count scrolls the
            // other way.
            zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
            zwlr_virtual_pointer_v1_axis_discrete(pointer, now(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                                  wl_fixed_from_int(15 * steps), steps);
        } else if (verb == "quit") {
            // Leaves without an answer, as the end of input does.
            break;
        } else {
            // Nothing was sent, so the frame and the roundtrip are skipped, but the caller still
            // gets one line. An empty line ends up here too.
            std::cout << "unknown " << verb << std::endl;
            continue;
        }
        // The frame marks the requests before it as one event. The roundtrip then returns once the
        // compositor has handled them, which is what "ok" promises.
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(c.display) < 0)
            die("the compositor went away");
        std::cout << "ok" << std::endl;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    // Makes sure the destroy request is sent and handled before the program ends.
    wl_display_roundtrip(c.display);
    return 0;
}

// --- a surface that logs clicks ----------------------------------------------------------------

struct Clicks {
    Client* client = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    Output* output = nullptr;
    uint32_t colour = 0;
    // Set by the first configure, so painting and the "ready" line happen once.
    bool ready = false;
    // Last pointer position on the surface, kept because button events carry none.
    double x = 0, y = 0;
};

// Fills a shared memory buffer with the colour and shows it on the surface. At 4 bytes a pixel,
// 1920x1080 has a stride of 7680 and takes 8294400 bytes.
void paint(Clicks& k, uint32_t width, uint32_t height)
{
    const int stride = int(width) * 4;
    const size_t bytes = size_t(stride) * height;
    const int fd = memfd_create("zem-wltool", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) < 0)
        die("no shared memory");
    auto* pixels = static_cast<uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED)
        die("no shared memory");
    std::fill(pixels, pixels + bytes / 4, k.colour);
    wl_shm_pool* pool = wl_shm_create_pool(k.client->shm, fd, int32_t(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, int32_t(width), int32_t(height), stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
    // queued the request, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    // Buffer and damage take effect together at the commit. Damage in buffer coordinates needs
    // version 4 of the compositor interface, the version asked for in global().
    wl_surface_attach(k.surface, buffer, 0, 0);
    wl_surface_damage_buffer(k.surface, 0, 0, int32_t(width), int32_t(height));
    wl_surface_commit(k.surface);
}

void configure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    auto* k = static_cast<Clicks*>(data);
    // The acknowledgement must come before the commit that answers it, which paint makes. Later
    // configures are acknowledged but not repainted.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    if (!k->ready) {
        k->ready = true;
        paint(*k, width, height);
        std::cout << "ready " << width << " " << height << std::endl;
    }
}

// The compositor has withdrawn the surface, for example with its output; that counts as a normal
// end.
void closed(void*, zwlr_layer_surface_v1*)
{
    std::exit(0);
}

const zwlr_layer_surface_v1_listener kLayerListener = {configure, closed};

// The pointer may enter and click without moving, so the position is taken here as well as in
// motion.
void enter(void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x, wl_fixed_t y)
{
    auto* k = static_cast<Clicks*>(data);
    k->x = wl_fixed_to_double(x);
    k->y = wl_fixed_to_double(y);
}

void leave(void*, wl_pointer*, uint32_t, wl_surface*) {}

void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    auto* k = static_cast<Clicks*>(data);
    k->x = wl_fixed_to_double(x);
    k->y = wl_fixed_to_double(y);
}

// Turns the code back into the numbers buttonCode takes, with other buttons counted as 1. The
// fraction is dropped and the output's place added: 10.7 on an output at x 1920 prints 1930.
void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t code, uint32_t state)
{
    auto* k = static_cast<Clicks*>(data);
    const int number = code == BTN_RIGHT ? 3 : code == BTN_MIDDLE ? 2 : 1;
    std::cout << (state == WL_POINTER_BUTTON_STATE_PRESSED ? "press " : "release ") << int(k->x) + k->output->x << " "
              << int(k->y) + k->output->y << " " << number << std::endl;
}

// These must exist because a bound pointer sends such events whether or not they are wanted.
void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void frame(void*, wl_pointer*) {}
void axisSource(void*, wl_pointer*, uint32_t) {}
void axisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void axisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void axisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {enter, leave,      motion,   button,       axis,
                                              frame, axisSource, axisStop, axisDiscrete, axisValue120};

int runClicks(int red, int green, int blue)
{
    Client c;
    connect(c);
    if (!c.layerShell || !c.compositor || !c.shm || c.outputs.empty())
        die("the compositor offers no layer shell");
    Clicks k;
    k.client = &c;
    // The first output announced carries the surface, and its place turns surface positions into
    // layout ones.
    k.output = c.outputs.front().get();
    // Components are expected within 0 to 255, as a larger one would spill into its neighbour's
    // bits. 255 128 0 gives 0xFFFF8000.
    k.colour = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
    k.surface = wl_compositor_create_surface(c.compositor);
    k.layer = zwlr_layer_shell_v1_get_layer_surface(c.layerShell, k.surface, k.output->output,
                                                    ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "zem-test-clicks");
    zwlr_layer_surface_v1_add_listener(k.layer, &kLayerListener, &k);
    zwlr_layer_surface_v1_set_anchor(k.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Size 0 lets the compositor choose, which the protocol allows only with opposite edges
    // anchored, as all four are here.
    zwlr_layer_surface_v1_set_size(k.layer, 0, 0);
    // -1 ignores the room other surfaces reserve, such as panels, so the surface starts at the
    // output's corner and the sums in button() hold.
    zwlr_layer_surface_v1_set_exclusive_zone(k.layer, -1);
    // A first commit without a buffer asks for the configure event; attaching one before that is a
    // protocol error.
    wl_surface_commit(k.surface);
    // A headless seat has a pointer only once some client made a virtual one.
    wl_pointer* pointer = nullptr;
    // Takes the pointer once, however often the seat reports its capabilities. The captured locals
    // outlive the dispatch loop that calls this.
    const auto takePointer = [&](uint32_t caps) {
        if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer && c.seat) {
            pointer = wl_seat_get_pointer(c.seat);
            wl_pointer_add_listener(pointer, &kPointerListener, &k);
        }
    };
    // Set for later changes, then run on what connect already heard, so the pointer is found
    // whichever came first.
    c.capabilitiesChanged = takePointer;
    takePointer(c.capabilities);
    // Each call sends pending requests and waits for events. A lost connection ends the loop and
    // counts as a normal end.
    while (wl_display_dispatch(c.display) >= 0) {
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pointer")
        return runPointer();
    // Needs exactly three numbers; any other count falls through to the usage text.
    if (mode == "clicks" && argc == 5)
        return runClicks(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    std::fprintf(stderr, "usage: zem_wltool pointer | clicks R G B\n");
    return 2;
}
