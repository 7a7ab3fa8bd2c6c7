/*
 * Allocates, reuses and frees the shared-memory buffers a surface is drawn into. take hands out a
 * free buffer of the wanted size and scale; once handOver has marked it busy, it stays out of use
 * until the compositor's release event clears the mark and m_released tells the owner. Buffers of
 * a former size that are still held move to m_orphans and live there until their release or the
 * destructor.
 */
#include "platform/window/ShmBuffers.h"

#include "platform/window/WaylandConnection.h"
#include "platform/window/WaylandGlue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace zem {

namespace {
constexpr size_t kMaxBuffers = 3;
} // namespace

ShmBuffers::ShmBuffers(wl_shm* shm, std::function<void()> released) : m_shm(shm), m_released(std::move(released)) {}

// Buffer has no destructor of its own, so its mapping and wl_buffer are freed only through
// destroy. Held buffers go too, and no release event reaches them afterwards.
ShmBuffers::~ShmBuffers()
{
    for (std::unique_ptr<Buffer>& buffer : m_buffers)
        destroy(buffer.get());
    for (std::unique_ptr<Buffer>& buffer : m_orphans)
        destroy(buffer.get());
}

ShmBuffers::Buffer* ShmBuffers::take(const QSize& size, int scale)
{
    for (std::unique_ptr<Buffer>& buffer : m_buffers) {
        if (!buffer->busy && buffer->size == size && buffer->scale == scale)
            return buffer.get();
    }
    // A free buffer of another size is made anew; a held one of another size goes once released.
    for (auto it = m_buffers.begin(); it != m_buffers.end();) {
        Buffer* buffer = it->get();
        if (buffer->size == size && buffer->scale == scale) {
            ++it;
        } else if (buffer->busy) {
            // The compositor may still read this memory, so unmapping waits for the release. The
            // listener's raw pointer stays valid, because only the unique_ptr moves between the
            // vectors.
            buffer->orphaned = true;
            m_orphans.push_back(std::move(*it));
            it = m_buffers.erase(it);
        } else {
            destroy(buffer);
            it = m_buffers.erase(it);
        }
    }
    // Whatever is left here has the right size and is busy. Orphans do not count, so after a
    // resize new buffers can be made while old ones are still held.
    if (m_buffers.size() >= kMaxBuffers)
        return nullptr;
    std::unique_ptr<Buffer> buffer = make(size, scale);
    if (!buffer)
        return nullptr;
    m_buffers.push_back(std::move(buffer));
    return m_buffers.back().get();
}

void ShmBuffers::changed(const QRegion& area)
{
    for (std::unique_ptr<Buffer>& buffer : m_buffers)
        buffer->stale += area;
}

std::unique_ptr<ShmBuffers::Buffer> ShmBuffers::make(const QSize& size, int scale)
{
    const QSize pixels = size * scale;
    if (pixels.isEmpty())
        return nullptr;
    // Four bytes a pixel: 100x50 at scale 2 gives 200x100 pixels, a stride of 800 and 80000 bytes.
    const int stride = pixels.width() * 4;
    const size_t bytes = size_t(stride) * size_t(pixels.height());
    const int fd = memfd_create("zem-scene", MFD_CLOEXEC);
    if (fd < 0) {
        qCWarning(layerShellLog) << "no shared memory for a surface:" << std::strerror(errno);
        return nullptr;
    }
    if (ftruncate(fd, off_t(bytes)) < 0) {
        qCWarning(layerShellLog) << "no shared memory for a surface:" << std::strerror(errno);
        close(fd);
        return nullptr;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        qCWarning(layerShellLog) << "no shared memory for a surface:" << std::strerror(errno);
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, int32_t(bytes));
    auto buffer = std::make_unique<Buffer>();
    // ARGB8888 is Qt's premultiplied ARGB32 on a little-endian machine, as Wayland's formats are.
    buffer->buffer =
        wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_ARGB8888);
    // The wl_buffer keeps the pool's memory alive for the compositor and the mapping keeps it
    // here, so neither the pool nor the descriptor is needed any more.
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer->memory = static_cast<uchar*>(memory);
    buffer->bytes = bytes;
    buffer->image =
        QImage(buffer->memory, pixels.width(), pixels.height(), stride, QImage::Format_ARGB32_Premultiplied);
    buffer->image.setDevicePixelRatio(scale);
    buffer->size = size;
    buffer->scale = scale;
    buffer->stale = QRect(QPoint(), size);
    buffer->owner = this;
    static const wl_buffer_listener listener = {.release = &ShmBuffers::release};
    wl_buffer_add_listener(buffer->buffer, &listener, buffer.get());
    return buffer;
}

void ShmBuffers::destroy(Buffer* buffer)
{
    // The image points into the mapping without owning it, so it is dropped before the memory is
    // unmapped.
    buffer->image = QImage();
    if (buffer->buffer)
        wl_buffer_destroy(buffer->buffer);
    if (buffer->memory)
        munmap(buffer->memory, buffer->bytes);
    buffer->buffer = nullptr;
    buffer->memory = nullptr;
}

void ShmBuffers::release(void* data, wl_buffer*)
{
    auto* buffer = static_cast<Buffer*>(data);
    buffer->busy = false;
    ShmBuffers* owner = buffer->owner;
    // An orphan takes no place in m_buffers, so its end makes no room for take and m_released is
    // not run. Erasing it frees the Buffer, which is why owner was read first.
    if (buffer->orphaned) {
        destroy(buffer);
        std::erase_if(owner->m_orphans, [buffer](const auto& orphan) { return orphan.get() == buffer; });
        return;
    }
    if (owner->m_released)
        owner->m_released();
}

} // namespace zem
