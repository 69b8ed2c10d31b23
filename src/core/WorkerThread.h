#pragma once
// The second thread of one engine: it takes one job at a time from the thread
// that owns it, which waits for the job before it posts the next. The thread
// is started on first use and kept, so a rendering of many small pieces pays
// for its start once; an engine told to keep all work on its caller's thread
// never starts it.
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

namespace vantrel {

class WorkerThread {
public:
    WorkerThread() = default;
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs job() on the worker; false, running nothing, when no thread can be
    // started. The job must stay alive until wait() returns.
    template <class Job>
    bool post(Job& job) {
        return post(&job, [](void* j) { (*static_cast<Job*>(j))(); });
    }
    // Until the job posted last has returned.
    void wait();

private:
    bool post(void* job, void (*call)(void*));
    void loop();

    std::optional<std::jthread> m_thread;
    bool m_failed = false;  // no thread could be started
    void* m_job = nullptr;
    void (*m_call)(void*) = nullptr;
    std::atomic<std::uint32_t> m_posted{0}, m_done{0};
    std::atomic<bool> m_quit{false};
};

}  // namespace vantrel
