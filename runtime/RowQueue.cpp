/*
 * Passes rows between two threads: push fills a private chunk without locking, handOver moves it
 * to the shared list, and take removes chunks in order, while one condition variable signals both
 * room and rows.
 */
#include "runtime/RowQueue.h"

namespace zem {

void RowQueue::push(ItemRecord&& row)
{
    if (m_filling.empty())
        m_filling.reserve(kChunkRows);
    m_filling.push_back(std::move(row));
    if (m_filling.size() < kChunkRows)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_ready.size() - m_next < kWaitingChunks; });
    handOver(lock);
}

void RowQueue::close()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_filling.empty())
        handOver(lock);
    m_closed = true;
    m_changed.notify_all();
}

void RowQueue::handOver(std::unique_lock<std::mutex>&)
{
    // Taken chunks leave emptied slots behind; only when all are taken can the index restart at 0.
    if (m_next > 0 && m_next == m_ready.size()) {
        m_ready.clear();
        m_next = 0;
    }
    m_ready.push_back(std::move(m_filling));
    m_filling = {};
    m_changed.notify_all();
}

std::vector<ItemRecord> RowQueue::take()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_next < m_ready.size() || m_closed; });
    if (m_next == m_ready.size())
        return {};
    std::vector<ItemRecord> chunk = std::move(m_ready[m_next++]);
    m_changed.notify_all();
    return chunk;
}

} // namespace zem
