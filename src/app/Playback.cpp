#include "Playback.h"

#include "SampleRate.h"

namespace vantrel {

namespace {

// How far rendering may run ahead of what the server has taken.
constexpr std::size_t mostQueued = 10 * Audio::sampleRate;

}  // namespace

std::unique_ptr<Playback> Playback::open(std::string& error) {
    auto server = SoundServer::open(error);
    if (!server) return nullptr;
    return std::unique_ptr<Playback>(new Playback(std::move(server)));
}

Playback::Playback(std::unique_ptr<SoundServer> server) : m_server(std::move(server)) {
    m_thread = std::thread([this] { play(); });
}

// Without finish(), the run failed: what is still queued is not played.
Playback::~Playback() {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_ended = m_abandoned = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool Playback::write(std::span<const std::int16_t> samples) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queued < mostQueued || !m_failure.empty(); });
    if (!m_failure.empty()) return false;
    m_queue.emplace_back(samples.begin(), samples.end());
    m_queued += samples.size();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool Playback::finish() {
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
    m_thread.join();
    return failure().empty();
}

std::string Playback::failure() const {
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

// The feeding thread: the server's calls block, so they happen here, never
// with the lock held.
void Playback::play() {
    std::string error;
    for (;;) {
        std::vector<std::int16_t> block;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_ended; });
            if (m_queue.empty()) break;
            block = std::move(m_queue.front());
            m_queue.pop_front();
            m_queued -= block.size();
        }
        m_changed.notify_all();
        if (!m_server->write(block, error)) break;
    }
    std::unique_lock lock(m_mutex);
    if (error.empty() && !m_abandoned) {
        lock.unlock();
        m_server->drain(error);
        lock.lock();
    }
    if (error.empty()) return;
    m_failure = error;
    m_changed.notify_all();
}

}  // namespace vantrel
