#pragma once

#include <QImage>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

struct wl_buffer;
struct wl_shm;

namespace zem {

// The shared-memory buffers of one surface: up to three, each painted again only once the
// compositor has released it. A buffer keeps what was last painted into it, so only what changed
// since then (stale) needs painting again.
class ShmBuffers {
public:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uchar* memory = nullptr;
        size_t bytes = 0;
        QImage image; // over the memory, in device pixels, the scale its device pixel ratio
        QSize size;   // device-independent pixels
        int scale = 1;
        bool busy = false;     // the compositor holds it
        bool orphaned = false; // of an old size: destroyed once released
        QRegion stale;         // device-independent pixels changed since it was painted
        ShmBuffers* owner = nullptr;
    };

    // released runs whenever the compositor gives a buffer back.
    ShmBuffers(wl_shm* shm, std::function<void()> released);
    ~ShmBuffers();
    ShmBuffers(const ShmBuffers&) = delete;
    ShmBuffers& operator=(const ShmBuffers&) = delete;

    // A buffer of this size and scale that the compositor does not hold, made when needed (stale
    // all over); nullptr while every buffer is held, or when no memory can be had.
    Buffer* take(const QSize& size, int scale);
    // The area changed: every buffer must paint it again.
    void changed(const QRegion& area);
    // The buffer is attached and committed: the compositor holds it until it releases it.
    static void handOver(Buffer* buffer) { buffer->busy = true; }

private:
    std::unique_ptr<Buffer> make(const QSize& size, int scale);
    static void destroy(Buffer* buffer);
    static void release(void* data, wl_buffer* buffer);

    wl_shm* m_shm;
    std::function<void()> m_released;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    std::vector<std::unique_ptr<Buffer>> m_orphans; // of an old size, still held by the compositor
};

} // namespace zem
