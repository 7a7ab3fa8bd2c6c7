/*
 * Draws the pointer's image on one surface that is used again for every cursor. show chooses the
 * way: a blank cursor detaches the surface, a bitmap or pixmap is painted into a shared-memory
 * buffer, and any other shape is looked up in the cursor theme. Themes are loaded on first use and
 * kept by output scale, because the images must be that many times larger. Both drawing paths set
 * the scale, attach, damage and commit the surface, then hand it to the pointer with the serial
 * given to show.
 */
#include "platform/window/WaylandCursor.h"

#include "platform/window/WaylandGlue.h"

#include <QBitmap>
#include <QPainter>

#include <array>

namespace zem {

namespace {

constexpr int kDefaultSize = 24;

// The names themes give each shape, the X cursor font's first.
struct ShapeNames {
    Qt::CursorShape shape;
    // Tried in order; a nullptr ends the list early.
    std::array<const char*, 3> names;
};
constexpr ShapeNames kShapeNames[] = {
    {Qt::ArrowCursor, {"left_ptr", "default", nullptr}},
    {Qt::UpArrowCursor, {"up_arrow", "center_ptr", nullptr}},
    {Qt::CrossCursor, {"crosshair", "cross", nullptr}},
    {Qt::WaitCursor, {"watch", "wait", nullptr}},
    {Qt::IBeamCursor, {"xterm", "text", nullptr}},
    {Qt::SizeVerCursor, {"sb_v_double_arrow", "ns-resize", nullptr}},
    {Qt::SizeHorCursor, {"sb_h_double_arrow", "ew-resize", nullptr}},
    {Qt::SizeBDiagCursor, {"fd_double_arrow", "nesw-resize", nullptr}},
    {Qt::SizeFDiagCursor, {"bd_double_arrow", "nwse-resize", nullptr}},
    {Qt::SizeAllCursor, {"fleur", "move", nullptr}},
    {Qt::SplitVCursor, {"sb_v_double_arrow", "row-resize", nullptr}},
    {Qt::SplitHCursor, {"sb_h_double_arrow", "col-resize", nullptr}},
    {Qt::PointingHandCursor, {"hand2", "pointer", "hand1"}},
    {Qt::ForbiddenCursor, {"crossed_circle", "not-allowed", nullptr}},
    {Qt::WhatsThisCursor, {"question_arrow", "help", nullptr}},
    {Qt::BusyCursor, {"left_ptr_watch", "progress", nullptr}},
    {Qt::OpenHandCursor, {"openhand", "grab", nullptr}},
    {Qt::ClosedHandCursor, {"closedhand", "grabbing", nullptr}},
    {Qt::DragCopyCursor, {"dnd-copy", "copy", nullptr}},
    {Qt::DragMoveCursor, {"dnd-move", "move", nullptr}},
    {Qt::DragLinkCursor, {"dnd-link", "alias", nullptr}},
};

// A shape missing from the table gets the arrow's names.
const std::array<const char*, 3>& namesOf(Qt::CursorShape shape)
{
    for (const ShapeNames& entry : kShapeNames) {
        if (entry.shape == shape)
            return entry.names;
    }
    return kShapeNames[0].names;
}

// A bitmap cursor as X draws it: where the mask is set, black for a set bit and white for a clear one.
QImage bitmapImage(const QCursor& cursor)
{
    const QImage bits = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    QImage image(bits.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < bits.height(); ++y) {
        for (int x = 0; x < bits.width(); ++x) {
            // In a QBitmap's image a set bit is dark, so a gray below 128 counts as set: 0 gives
            // black, 255 white. Without a mask every pixel is drawn; with one, pixels outside it
            // stay transparent.
            if (mask.isNull() || qGray(mask.pixel(x, y)) < 128)
                image.setPixel(x, y, qGray(bits.pixel(x, y)) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

} // namespace

WaylandCursor::WaylandCursor(wl_compositor* compositor, wl_shm* shm)
    : m_shm(shm), m_surface(wl_compositor_create_surface(compositor)), m_buffers(shm, {})
{
}

WaylandCursor::~WaylandCursor()
{
    for (auto& [scale, theme] : m_themes)
        wl_cursor_theme_destroy(theme);
    wl_surface_destroy(m_surface);
}

wl_cursor_theme* WaylandCursor::theme(int scale)
{
    // Loading a theme is costly, so it happens once for each scale; later changes to the
    // environment do not reach a theme already loaded.
    if (const auto found = m_themes.find(scale); found != m_themes.end())
        return found->second;
    bool ok = false;
    int size = qEnvironmentVariableIntValue("XCURSOR_SIZE", &ok);
    // An unset, non-numeric, zero or negative size falls back to 24. At scale 2 that asks the
    // theme for 48 pixel images, which again cover 24 units on the surface.
    if (!ok || size <= 0)
        size = kDefaultSize;
    const QByteArray name = qgetenv("XCURSOR_THEME");
    wl_cursor_theme* theme = wl_cursor_theme_load(name.isEmpty() ? nullptr : name.constData(), size * scale, m_shm);
    m_themes[scale] = theme;
    return theme;
}

void WaylandCursor::show(wl_pointer* pointer, uint32_t serial, const QCursor& cursor, int scale)
{
    const Qt::CursorShape shape = cursor.shape();
    if (shape == Qt::BlankCursor) {
        // A null surface hides the pointer.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    if (shape == Qt::BitmapCursor) {
        showImage(pointer, serial, cursor, scale);
        return;
    }
    // A shape the theme lacks is shown as the arrow. If the arrow itself is not found there is no
    // second try, and the pointer keeps the image it had.
    if (!showThemed(pointer, serial, shape, scale) && shape != Qt::ArrowCursor)
        showThemed(pointer, serial, Qt::ArrowCursor, scale);
}

bool WaylandCursor::showThemed(wl_pointer* pointer, uint32_t serial, Qt::CursorShape shape, int scale)
{
    wl_cursor_theme* themed = theme(scale);
    if (!themed)
        return false;
    for (const char* name : namesOf(shape)) {
        if (!name)
            break;
        wl_cursor* found = wl_cursor_theme_get_cursor(themed, name);
        // Themes differ in the names they carry, so a miss only moves on to the next one.
        if (!found || found->image_count == 0)
            continue;
        // Only the first frame is used, so animated cursors stand still.
        wl_cursor_image* image = found->images[0];
        wl_surface_set_buffer_scale(m_surface, scale);
        wl_surface_attach(m_surface, wl_cursor_image_get_buffer(image), 0, 0);
        wl_surface_damage_buffer(m_surface, 0, 0, int32_t(image->width), int32_t(image->height));
        wl_surface_commit(m_surface);
        // The hotspot is given in surface units, the theme's in image pixels: 14 at scale 2
        // becomes 7.
        wl_pointer_set_cursor(pointer, serial, m_surface, int32_t(image->hotspot_x) / scale,
                              int32_t(image->hotspot_y) / scale);
        return true;
    }
    return false;
}

void WaylandCursor::showImage(wl_pointer* pointer, uint32_t serial, const QCursor& cursor, int scale)
{
    const QPixmap pixmap = cursor.pixmap();
    const QImage image = pixmap.isNull() ? bitmapImage(cursor) : pixmap.toImage();
    // With no image or no buffer the pointer keeps what it showed before.
    if (image.isNull())
        return;
    ShmBuffers::Buffer* buffer = m_buffers.take(image.size(), scale);
    if (!buffer)
        return;
    {
        QPainter painter(&buffer->image);
        // Source mode replaces the pixels, alpha included; blending would let the buffer's earlier
        // content show through transparent parts.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(), image.size()), Qt::transparent);
        // Scaled up pixel by pixel, as a cursor's bitmap is.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(QPoint(), image.size()), image);
    }
    wl_surface_set_buffer_scale(m_surface, scale);
    wl_surface_attach(m_surface, buffer->buffer, 0, 0);
    // Damage is counted in buffer pixels: a 32 by 32 image at scale 2 damages 64 by 64.
    wl_surface_damage_buffer(m_surface, 0, 0, image.width() * scale, image.height() * scale);
    wl_surface_commit(m_surface);
    ShmBuffers::handOver(buffer);
    const QPoint hotSpot = cursor.hotSpot();
    // Not divided by the scale, unlike a theme's hotspot: the image's own size is the surface size
    // here.
    wl_pointer_set_cursor(pointer, serial, m_surface, hotSpot.x(), hotSpot.y());
}

} // namespace zem
