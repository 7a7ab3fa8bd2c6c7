#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
class QSocketNotifier;

namespace zem {

class WaylandOutput;

// What the layer-shell backend says about itself (QT_LOGGING_RULES="zem.window.layer.debug=true").
Q_DECLARE_LOGGING_CATEGORY(layerShellLog)

// A connection of our own to the Wayland compositor, beside Qt's platform (which stays on xcb): its
// globals and outputs, its events read and dispatched on Qt's event loop, and what was asked sent
// before Qt waits. GUI thread only.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    // The compositor WAYLAND_DISPLAY names, with its globals and outputs known; nullptr when none
    // answers.
    static std::unique_ptr<WaylandConnection> open();
    ~WaylandConnection() override;

    wl_display* display() const { return m_display; }
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    wl_seat* seat() const { return m_seat; }
    // Whether the seat has a pointer now.
    bool seatHasPointer() const { return m_seatHasPointer; }
    zwlr_layer_shell_v1* layerShell() const { return m_layerShell; }
    // Whether the compositor offers everything a layer surface needs.
    bool offersLayerShell() const;
    const std::vector<std::unique_ptr<WaylandOutput>>& outputs() const { return m_outputs; }
    // The display's name, as WAYLAND_DISPLAY gives it.
    QString name() const { return m_name; }
    // True once the compositor has closed the connection or refused a request.
    bool isLost() const { return m_lost; }

    // Sends what was asked at once, for requests made outside the event loop's own turn.
    void flush();

signals:
    // Outputs came, went or changed.
    void outputsChanged();
    // The seat's pointer came or went.
    void seatChanged();
    // The connection is gone, said once, on a later turn of the event loop.
    void lost();

private:
    WaylandConnection(wl_display* display, const QString& name);
    bool roundtrip();
    void readEvents();
    void beforeWaiting();
    void fail();

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void seatName(void*, wl_seat*, const char*) {}

    wl_display* m_display;
    QString m_name;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    zxdg_output_manager_v1* m_outputManager = nullptr;
    std::vector<std::unique_ptr<WaylandOutput>> m_outputs;
    QSocketNotifier* m_reader = nullptr;
    QSocketNotifier* m_writer = nullptr;
    bool m_seatHasPointer = false;
    bool m_lost = false;
};

} // namespace zem
