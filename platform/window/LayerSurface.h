#pragma once

#include "platform/window/ShmBuffers.h"

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>

class QPainter;
struct wl_callback;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace zem {

class WaylandConnection;
class WaylandOutput;

// One surface on the desktop layer of an output, anchored to its top-left corner, taking no keyboard
// and keeping no zone: it shows what paint draws, only where something changed, in shared-memory
// buffers at the output's scale, one frame at a time.
class LayerSurface {
public:
    enum class Layer { Background, Bottom };
    struct Placement {
        WaylandOutput* output = nullptr;
        QPoint margins; // from the output's top-left corner
        QSize size;     // device-independent pixels
        Layer layer = Layer::Bottom;
    };
    // Draws the area (surface coordinates) with the painter, which is clipped to it and cleared there.
    using Paint = std::function<void(QPainter& painter, const QRegion& area)>;

    // closed runs when the compositor has taken the surface away (its output went): the owner
    // destroys it, on a later turn of the event loop, and may make another.
    LayerSurface(WaylandConnection& connection, const Placement& placement, Paint paint, std::function<void()> closed);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    wl_surface* surface() const { return m_surface; }
    WaylandOutput* output() const { return m_placement.output; }
    int scale() const;
    // Whether place() can move the surface there: on the same output, and onto another layer only
    // where the compositor allows that.
    bool canPlace(const Placement& placement) const;
    void place(const Placement& placement);
    // Where the surface takes the pointer, in its coordinates; nullopt: all of it.
    void setInputRegion(const std::optional<QRegion>& region);
    // The area must be painted again.
    void damage(const QRegion& area);

private:
    void sendPlacement();
    void commit();
    void paintSoon();
    void paintNow();
    static void configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height);
    static void closedEvent(void* data, zwlr_layer_surface_v1*);
    static void frameDone(void* data, wl_callback* callback, uint32_t);

    WaylandConnection& m_connection;
    Placement m_placement;
    Paint m_paint;
    std::function<void()> m_closed;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    wl_callback* m_frame = nullptr;
    ShmBuffers m_buffers;
    bool m_configured = false;
    bool m_attached = false; // a buffer was committed
    bool m_shown = false;    // the compositor has shown a frame
    QSize m_size;            // what the compositor configured
    int m_scaleSent = 1;
    QRegion m_pending; // to paint with the next frame
    QTimer m_paintTimer;
};

} // namespace zem
