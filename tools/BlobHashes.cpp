/*
 * Hashes a batch of blobs on the global thread pool, with the calling thread helping. The
 * constructor queues workers that claim blobs by index from state they share with the owner.
 * hashes() works through whatever is unclaimed, then waits for the last worker.
 */
#include "tools/BlobHashes.h"

#include <QCryptographicHash>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zem {

namespace {

// Below this much hashing, workers would cost more than they save.
constexpr qsizetype kWorthWorkers = 256 * 1024;

} // namespace

struct BlobHashes::Shared {
    std::vector<QByteArray> blobs;
    std::vector<QByteArray> hashes;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0; // workers that have not finished

    void work()
    {
        // The atomic counter gives each index to one thread, so the slots of hashes are written
        // without a lock.
        for (std::size_t i = next++; i < blobs.size(); i = next++)
            hashes[i] = QCryptographicHash::hash(blobs[i], QCryptographicHash::Sha256).toHex();
    }

    void waitForWorkers()
    {
        std::unique_lock<std::mutex> lock(mutex);
        finished.wait(lock, [this] { return running == 0; });
    }
};

BlobHashes::BlobHashes(std::vector<QByteArray> blobs) : m_shared(std::make_shared<Shared>())
{
    m_shared->blobs = std::move(blobs);
    m_shared->hashes.resize(m_shared->blobs.size());
    qsizetype bytes = 0;
    for (const QByteArray& blob : m_shared->blobs)
        bytes += blob.size();
    // Here running stays 0, so hashes() does all the work itself and no wait blocks.
    if (bytes < kWorthWorkers || m_shared->blobs.size() < 2)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = int(qMin<std::size_t>(m_shared->blobs.size(), std::size_t(qMax(1, pool->maxThreadCount()))));
    m_shared->running = workers;
    for (int w = 0; w < workers; ++w) {
        // The captured copy keeps the mutex and condition variable alive until the task ends,
        // though the destructor may finish once running is 0.
        pool->start([shared = m_shared] {
            shared->work();
            std::lock_guard<std::mutex> lock(shared->mutex);
            --shared->running;
            shared->finished.notify_all();
        });
    }
}

BlobHashes::~BlobHashes()
{
    m_shared->next = m_shared->blobs.size(); // workers take no more
    m_shared->waitForWorkers();
}

const std::vector<QByteArray>& BlobHashes::hashes()
{
    m_shared->work();
    m_shared->waitForWorkers();
    return m_shared->hashes;
}

} // namespace zem
