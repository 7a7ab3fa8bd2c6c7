/*
 * Opens a second Wayland connection, binds the globals the layer-shell backend uses and drives it
 * from Qt's event loop. open runs two blocking roundtrips; after that the read notifier leads to
 * readEvents, and beforeWaiting dispatches leftovers and sends requests each time the loop is
 * about to sleep. Dispatching calls the static listeners, which get the object back from their
 * data pointer, fill its members and emit signals. Any failure ends in fail, which sets m_lost;
 * from then on reading, dispatching and flushing do nothing.
 */
#include "platform/window/WaylandConnection.h"

#include "platform/window/WaylandGlue.h"
#include "platform/window/WaylandOutput.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zem {

Q_LOGGING_CATEGORY(layerShellLog, "zem.window.layer", QtWarningMsg)

namespace {

// The versions of each interface this code knows; the compositor's may be lower.
constexpr uint32_t kCompositorVersion = 4; // damage_buffer
constexpr uint32_t kSeatVersion = 5;       // pointer frames and discrete axis steps
constexpr uint32_t kOutputVersion = 4;
constexpr uint32_t kOutputManagerVersion = 3;
constexpr uint32_t kLayerShellVersion = 4;

// Binds at the lower of the two versions: offered 6 and known 4 gives 4. Above the offered version
// the compositor would raise a protocol error; above the known one it could send events the
// listeners have no handler for.
template<typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t known)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, known)));
}

} // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::open()
{
    // With a null name libwayland reads WAYLAND_DISPLAY itself and falls back to wayland-0, the
    // same default that is stored as the connection's name below.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        qCDebug(layerShellLog) << "no Wayland compositor answers:" << std::strerror(errno);
        return nullptr;
    }
    // Owned from here on, so a failed roundtrip also disconnects the display. The second roundtrip
    // is needed because outputs are bound while the first is dispatched, and their events come
    // only in answer to that bind.
    std::unique_ptr<WaylandConnection> connection(
        new WaylandConnection(display, qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"))));
    // The globals, then what the outputs say of themselves.
    if (!connection->roundtrip() || !connection->roundtrip())
        return nullptr;
    return connection;
}

WaylandConnection::WaylandConnection(wl_display* display, const QString& name) : m_display(display), m_name(name)
{
    // Static because libwayland keeps the pointer to the listener and does not copy it.
    static const wl_registry_listener listener = {
        .global = &WaylandConnection::global,
        .global_remove = &WaylandConnection::globalRemove,
    };
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &listener, this);

    const int fd = wl_display_get_fd(m_display);
    m_reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_reader, &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
    // A full socket takes the rest once it can.
    m_writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    // A socket is writable nearly all the time, so this notifier would wake the loop without end;
    // flush turns it on only while data is left over.
    m_writer->setEnabled(false);
    connect(m_writer, &QSocketNotifier::activated, this, &WaylandConnection::flush);
    // Events already read (by a roundtrip, or with others) wait in the queue with nothing to wake the
    // loop, and requests wait in the buffer: both are seen to before Qt waits.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &WaylandConnection::beforeWaiting);
}

WaylandConnection::~WaylandConnection()
{
    // Every proxy has to go before the display is disconnected, the outputs' own included, so they
    // are not left to the member destructors.
    m_outputs.clear();
    if (m_layerShell) {
        // Older layer shells have no destroy request, and sending it would be a protocol error;
        // there only the client's proxy is freed.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(m_layerShell)) >=
            ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(m_layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_layerShell));
    }
    if (m_outputManager)
        zxdg_output_manager_v1_destroy(m_outputManager);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    wl_registry_destroy(m_registry);
    // The destroy requests above are only buffered until they are flushed.
    if (!m_lost)
        wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

bool WaylandConnection::offersLayerShell() const
{
    // The seat and the output manager are not asked for: a surface can be shown without them.
    return !m_lost && m_compositor && m_shm && m_layerShell;
}

// Called once for each global the compositor announces. Of the single objects the first one
// offered is kept, while every wl_output gets its own entry. A compositor global below version 4
// stays unbound, which makes offersLayerShell false.
void WaylandConnection::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                               uint32_t version)
{
    auto* self = static_cast<WaylandConnection*>(data);
    const QByteArray kind(interface);
    if (kind == wl_compositor_interface.name && version >= kCompositorVersion && !self->m_compositor) {
        self->m_compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
    } else if (kind == wl_shm_interface.name && !self->m_shm) {
        self->m_shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (kind == wl_seat_interface.name && !self->m_seat) {
        static const wl_seat_listener listener = {
            .capabilities = &WaylandConnection::seatCapabilities,
            .name = &WaylandConnection::seatName,
        };
        self->m_seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion);
        wl_seat_add_listener(self->m_seat, &listener, self);
    } else if (kind == zwlr_layer_shell_v1_interface.name && !self->m_layerShell) {
        self->m_layerShell =
            bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, kLayerShellVersion);
        qCDebug(layerShellLog) << "layer shell version" << std::min(version, kLayerShellVersion);
    } else if (kind == zxdg_output_manager_v1_interface.name && !self->m_outputManager) {
        self->m_outputManager = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version,
                                                             kOutputManagerVersion);
        // Globals come in no fixed order. Outputs announced before the manager get their layout
        // here, later ones at their own announcement, where a manager that is still null is
        // ignored.
        for (const std::unique_ptr<WaylandOutput>& output : self->m_outputs)
            output->watchLayout(self->m_outputManager);
    } else if (kind == wl_output_interface.name) {
        auto* output = bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion);
        self->m_outputs.push_back(
            std::make_unique<WaylandOutput>(name, output, [self] { emit self->outputsChanged(); }));
        self->m_outputs.back()->watchLayout(self->m_outputManager);
    }
}

void WaylandConnection::globalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    const auto gone = std::find_if(self->m_outputs.begin(), self->m_outputs.end(),
                                   [name](const auto& output) { return output->globalName() == name; });
    // The removal event carries only the registry's number, so one that belongs to another kind of
    // global matches no output and ends here.
    if (gone == self->m_outputs.end())
        return;
    // Erased before the signal, so that receivers see the list without it.
    self->m_outputs.erase(gone);
    emit self->outputsChanged();
}

void WaylandConnection::seatCapabilities(void* data, wl_seat*, uint32_t capabilities)
{
    auto* self = static_cast<WaylandConnection*>(data);
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    // The value is a bit mask for all devices: a keyboard that comes or goes changes it too,
    // without a signal.
    if (hasPointer == self->m_seatHasPointer)
        return;
    self->m_seatHasPointer = hasPointer;
    emit self->seatChanged();
}

// Blocks until the compositor has handled everything sent so far, and dispatches the events that
// arrive meanwhile, so listeners run inside this call.
bool WaylandConnection::roundtrip()
{
    if (wl_display_roundtrip(m_display) < 0) {
        fail();
        return false;
    }
    return true;
}

void WaylandConnection::readEvents()
{
    if (m_lost)
        return;
    // Events still queued must be dispatched before more are read; the notifier fires again.
    if (wl_display_prepare_read(m_display) == 0 && wl_display_read_events(m_display) < 0) {
        fail();
        return;
    }
    if (wl_display_dispatch_pending(m_display) < 0) {
        fail();
        return;
    }
    // The listeners that just ran may have made requests.
    flush();
}

void WaylandConnection::beforeWaiting()
{
    if (m_lost)
        return;
    // Dispatching comes before flushing, so that requests made by the listeners leave before the
    // loop sleeps.
    if (wl_display_dispatch_pending(m_display) < 0) {
        fail();
        return;
    }
    flush();
}

void WaylandConnection::flush()
{
    if (m_lost)
        return;
    if (wl_display_flush(m_display) >= 0) {
        // Zero or more means that the whole buffer was written. On EAGAIN the rest stays buffered,
        // and the write notifier calls back here once there is room.
        m_writer->setEnabled(false);
    } else if (errno == EAGAIN) {
        m_writer->setEnabled(true);
    } else {
        fail();
    }
}

void WaylandConnection::fail()
{
    // Several callers can run into the same dead connection; the flag lets lost be emitted only
    // once.
    if (m_lost)
        return;
    m_lost = true;
    // A closed socket stays readable and would keep waking the loop.
    m_reader->setEnabled(false);
    m_writer->setEnabled(false);
    const int error = wl_display_get_error(m_display);
    qCDebug(layerShellLog) << "connection lost:" << std::strerror(error ? error : errno);
    // Said later: it may have been found in the middle of a caller's work.
    QMetaObject::invokeMethod(this, &WaylandConnection::lost, Qt::QueuedConnection);
}

} // namespace zem
