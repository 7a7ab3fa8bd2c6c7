#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace zem::test {

// For code that must never open a FIFO and wait for a writer: should it do so anyway, the guard gives
// every FIFO a writer once the deadline has passed, so that the code goes on and the test fails on
// released() instead of hanging. Made before the work, checked after it.
class FifoGuard {
public:
    explicit FifoGuard(QList<QByteArray> fifos, std::chrono::seconds deadline = std::chrono::seconds(20))
        : m_fifos(std::move(fifos)), m_thread([this, deadline] { watch(deadline); })
    {
    }
    ~FifoGuard() { finish(); }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Ends the watch; true when the deadline had passed and a FIFO had to be given a writer.
    bool released()
    {
        finish();
        return m_released;
    }

private:
    void watch(std::chrono::seconds deadline)
    {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, deadline, [this] { return m_finished; }))
            return;
        m_released = true;
        // Again and again, for code that opens a FIFO more than once.
        do {
            for (const QByteArray& fifo : m_fifos) {
                // Succeeds only while a reader waits on it; the reader then reads the end of the file.
                const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        } while (!m_done.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; }));
    }

    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    QList<QByteArray> m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_released = false;
    std::thread m_thread;
};

} // namespace zem::test
