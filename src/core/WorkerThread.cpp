/*
 * Two counters carry the handshake: post() stores the job and advances m_posted, then loop() runs
 * it and advances m_done. wait() blocks until m_done has caught up with m_posted.
 */
#include "WorkerThread.h"

#include <system_error>

#include "AtomicWait.h"
#include "VectorState.h"

namespace vantrel {

WorkerThread::~WorkerThread() {
    if (!m_thread) return;
    // Set before the count moves, so that the loop woken by it returns instead of calling the last
    // job again.
    m_quit.store(true, std::memory_order_release);
    AtomicWait::advance(m_posted);
}

bool WorkerThread::post(void* job, void (*call)(void*)) {
    if (!m_thread && !m_failed) {
        try {
            m_thread.emplace([this] { loop(); });
        } catch (const std::system_error&) {
            // Remembered, so that later posts return false at once without trying to start a
            // thread.
            m_failed = true;
        }
    }
    if (!m_thread) return false;
    m_job = job;
    m_call = call;
    AtomicWait::advance(m_posted);
    return true;
}

void WorkerThread::wait() {
    if (m_thread) AtomicWait::waitUntil(m_done, m_posted.load(std::memory_order_relaxed));
}

// A thread started from one whose vector registers are dirty starts so too.
void WorkerThread::loop() {
    VectorState::clearUpperHalves();
    for (std::uint32_t seen = 0;;) {
        AtomicWait::waitUntil(m_posted, seen + 1);
        seen = m_posted.load(std::memory_order_acquire);
        if (m_quit.load(std::memory_order_acquire)) return;
        m_call(m_job);
        AtomicWait::advance(m_done);
    }
}

}  // namespace vantrel
