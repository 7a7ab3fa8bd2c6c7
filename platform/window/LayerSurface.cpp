/*
 * Runs one layer surface through its protocol cycle: the constructor gives it its role and commits
 * without a buffer, configure() brings the size, and only then is anything painted. Damage gathers
 * in m_pending until a zero timer turns it into one paintNow(). Each frame's callback holds back
 * the next paint until the compositor is ready for it. place() changes a live surface and needs
 * canPlace() to have agreed, because the output is fixed when the surface is made.
 */
#include "platform/window/LayerSurface.h"

#include "platform/window/WaylandConnection.h"
#include "platform/window/WaylandGlue.h"
#include "platform/window/WaylandOutput.h"

#include <QPainter>

namespace zem {

namespace {

// What the compositor may do with the surface by its name; one name for all scene windows.
constexpr char kNamespace[] = "zem-desktop";
// Past this many rectangles, damage is said as the rectangle around them.
constexpr int kMaxDamageRects = 32;

uint32_t layerCode(LayerSurface::Layer layer)
{
    return layer == LayerSurface::Layer::Background ? ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND
                                                    : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
}

} // namespace

LayerSurface::LayerSurface(WaylandConnection& connection, const Placement& placement, Paint paint,
                           std::function<void()> closed)
    : m_connection(connection), m_placement(placement), m_paint(std::move(paint)), m_closed(std::move(closed)),
      m_buffers(connection.shm(), [this] { paintSoon(); })
{
    static const zwlr_layer_surface_v1_listener listener = {
        .configure = &LayerSurface::configure,
        .closed = &LayerSurface::closedEvent,
    };
    m_paintTimer.setSingleShot(true);
    m_paintTimer.setInterval(0);
    QObject::connect(&m_paintTimer, &QTimer::timeout, &m_paintTimer, [this] { paintNow(); });

    m_surface = wl_compositor_create_surface(connection.compositor());
    // A null output leaves the choice to the compositor.
    m_layerSurface = zwlr_layer_shell_v1_get_layer_surface(connection.layerShell(), m_surface,
                                                           placement.output ? placement.output->output() : nullptr,
                                                           layerCode(placement.layer), kNamespace);
    // The listeners keep this pointer, so the object must stay at its address while the surface
    // lives.
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &listener, this);
    zwlr_layer_surface_v1_set_anchor(m_layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed by its margins alone, over any panel's zone, as a window at a stored place would be.
    zwlr_layer_surface_v1_set_exclusive_zone(m_layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    sendPlacement();
    m_pending = QRect(QPoint(), placement.size);
    // The first commit carries no buffer: the compositor answers it with the first configure.
    wl_surface_commit(m_surface);
    m_connection.flush();
    qCDebug(layerShellLog) << "surface made on" << (placement.output ? placement.output->name() : QString()) << "at"
                           << placement.margins << "size" << placement.size;
}

LayerSurface::~LayerSurface()
{
    // A callback still waiting would otherwise call frameDone() with a destroyed object.
    if (m_frame)
        wl_callback_destroy(m_frame);
    // The role object has to go before the wl_surface it was made for.
    zwlr_layer_surface_v1_destroy(m_layerSurface);
    wl_surface_destroy(m_surface);
    m_connection.flush();
}

int LayerSurface::scale() const
{
    return m_placement.output ? m_placement.output->scale() : 1;
}

// False means the caller has to drop this surface and make another: for a different output always,
// for a different layer only when the bound protocol version lacks set_layer.
bool LayerSurface::canPlace(const Placement& placement) const
{
    if (placement.output != m_placement.output)
        return false;
    return placement.layer == m_placement.layer ||
           zwlr_layer_surface_v1_get_version(m_layerSurface) >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION;
}

void LayerSurface::place(const Placement& placement)
{
    const bool resized = placement.size != m_placement.size;
    const bool moved = placement.margins != m_placement.margins || placement.layer != m_placement.layer;
    m_placement = placement;
    if (!resized && !moved) {
        // The output's scale may have changed.
        if (scale() != m_scaleSent)
            damage(QRect(QPoint(), m_size));
        return;
    }
    sendPlacement();
    // A new size waits for its configure; a move is shown at once.
    commit();
}

void LayerSurface::sendPlacement()
{
    // At least 1 on each side. A zero asks the compositor to choose, which the protocol allows
    // only for a side anchored at both ends, and this surface is anchored at the top left.
    const QSize size = m_placement.size.expandedTo(QSize(1, 1));
    zwlr_layer_surface_v1_set_size(m_layerSurface, uint32_t(size.width()), uint32_t(size.height()));
    // The order is top, right, bottom, left: margins of (200,30) are sent as 30, 0, 0, 200.
    zwlr_layer_surface_v1_set_margin(m_layerSurface, m_placement.margins.y(), 0, 0, m_placement.margins.x());
    if (zwlr_layer_surface_v1_get_version(m_layerSurface) >= ZWLR_LAYER_SURFACE_V1_SET_LAYER_SINCE_VERSION)
        zwlr_layer_surface_v1_set_layer(m_layerSurface, layerCode(m_placement.layer));
}

void LayerSurface::commit()
{
    // What is set before the first configure stays pending on the surface and goes out with the
    // first paint's commit.
    if (!m_configured)
        return;
    wl_surface_commit(m_surface);
    m_connection.flush();
}

void LayerSurface::setInputRegion(const std::optional<QRegion>& region)
{
    // An empty region lets all input through to what lies below, while no region at all means the
    // whole surface takes input.
    if (region) {
        wl_region* input = wl_compositor_create_region(m_connection.compositor());
        for (const QRect& r : *region)
            wl_region_add(input, r.x(), r.y(), r.width(), r.height());
        wl_surface_set_input_region(m_surface, input);
        // The surface has its own copy of the region by now, so the object can go at once.
        wl_region_destroy(input);
    } else {
        wl_surface_set_input_region(m_surface, nullptr);
    }
    // Before the first buffer, the first paint's commit carries it.
    if (m_attached)
        commit();
}

void LayerSurface::damage(const QRegion& area)
{
    m_pending += area;
    paintSoon();
}

void LayerSurface::paintSoon()
{
    // Every change of one turn of the event loop goes into one frame.
    if (!m_pending.isEmpty() && m_configured && !m_frame && !m_paintTimer.isActive())
        m_paintTimer.start();
}

void LayerSurface::paintNow()
{
    // Checked again because the state may have changed between starting the timer and its firing.
    if (!m_configured || m_frame || m_connection.isLost())
        return;
    const QRect whole(QPoint(), m_size);
    m_pending &= whole;
    if (m_pending.isEmpty())
        return;
    const int scale = this->scale();
    // With no buffer free, m_pending stays as it is, so that the callback given to m_buffers finds
    // something to paint.
    ShmBuffers::Buffer* buffer = m_buffers.take(m_size, scale);
    if (!buffer)
        return; // the next release paints
    // Besides the new damage, the buffer needs what it missed since it was last painted.
    QRegion area = (buffer->stale | m_pending) & whole;
    if (area.rectCount() > kMaxDamageRects)
        area = area.boundingRect();
    m_buffers.changed(m_pending);
    // Cleared after changed(), so that this buffer ends up owing nothing, as all of its stale area
    // is painted below.
    buffer->stale = QRegion();
    m_pending = QRegion();
    {
        QPainter painter(&buffer->image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // Cleared first, since the window is blended over what is there and translucent parts
        // would otherwise build up over old pixels.
        for (const QRect& r : area)
            painter.fillRect(r, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRegion(area);
        m_paint(painter, area);
    }
    if (scale != m_scaleSent) {
        wl_surface_set_buffer_scale(m_surface, scale);
        m_scaleSent = scale;
    }
    wl_surface_attach(m_surface, buffer->buffer, 0, 0);
    // Buffer damage counts in buffer pixels: at scale 2, a 30x40 rectangle at (10,20) is sent as
    // 60x80 at (20,40).
    for (const QRect& r : area)
        wl_surface_damage_buffer(m_surface, r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale);
    static const wl_callback_listener listener = {.done = &LayerSurface::frameDone};
    // Asked for before the commit, because the callback belongs to the frame that commit makes.
    m_frame = wl_surface_frame(m_surface);
    wl_callback_add_listener(m_frame, &listener, this);
    wl_surface_commit(m_surface);
    ShmBuffers::handOver(buffer);
    m_attached = true;
    m_connection.flush();
}

void LayerSurface::configure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                             uint32_t height)
{
    auto* self = static_cast<LayerSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(surface, serial);
    // A side left to the client is the size asked for.
    const QSize size(width ? int(width) : self->m_placement.size.width(),
                     height ? int(height) : self->m_placement.size.height());
    qCDebug(layerShellLog) << "configured" << size;
    // The first configure and each new size repaint the whole surface; a repeated size adds no
    // damage.
    if (size != self->m_size || !self->m_configured)
        self->m_pending += QRect(QPoint(), size);
    self->m_size = size;
    self->m_configured = true;
    // Nothing changed: the acknowledgement goes with the next commit.
    self->paintSoon();
}

void LayerSurface::closedEvent(void* data, zwlr_layer_surface_v1*)
{
    auto* self = static_cast<LayerSurface*>(data);
    qCDebug(layerShellLog) << "surface closed by the compositor";
    if (self->m_closed)
        self->m_closed();
}

void LayerSurface::frameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* self = static_cast<LayerSurface*>(data);
    wl_callback_destroy(callback);
    // Opens the way for the next paint. Damage that came in while waiting was only gathered, so
    // paintSoon() is called to pick it up.
    self->m_frame = nullptr;
    if (!self->m_shown) {
        self->m_shown = true;
        qCDebug(layerShellLog) << "first frame shown";
    }
    self->paintSoon();
}

} // namespace zem
