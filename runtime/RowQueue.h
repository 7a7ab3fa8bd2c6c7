#pragma once

#include "scene/SceneRecords.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace zem {

// Items rows handed from the thread that reads them to the one that builds them, in order and in
// chunks, so that the two work side by side with one lock for each chunk, not for each row. The
// reader blocks while a few chunks wait, which bounds the rows held at once.
class RowQueue {
public:
    // The reading side: add each row, then close once, also after a failure.
    void push(ItemRecord&& row);
    void close();

    // The building side: the next chunk of rows, in order; empty once the queue is closed and drained.
    std::vector<ItemRecord> take();

private:
    static constexpr size_t kChunkRows = 256;
    static constexpr size_t kWaitingChunks = 16;

    void handOver(std::unique_lock<std::mutex>& lock);

    std::vector<ItemRecord> m_filling; // the reader's own: no lock
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<ItemRecord>> m_ready;
    size_t m_next = 0; // the first chunk of m_ready not yet taken
    bool m_closed = false;
};

} // namespace zem
