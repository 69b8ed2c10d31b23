#pragma once
// Samples played through the sound server, one utterance after another as
// they are rendered. A thread of its own feeds the server, so the next
// utterance is read and rendered while the last one plays; a few seconds of
// audio wait for it at most, then write() blocks.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SampleSink.h"
#include "SoundServer.h"

namespace vantrel {

class Playback : public SampleSink {
public:
    // Connects at once; nothing when the server cannot be reached (the
    // reason in error).
    static std::unique_ptr<Playback> open(std::string& error);
    ~Playback() override;

    bool write(std::span<const std::int16_t> samples) override;
    bool finish() override;
    std::string failure() const override;

private:
    explicit Playback(std::unique_ptr<SoundServer> server);
    void play();

    std::unique_ptr<SoundServer> m_server;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<std::int16_t>> m_queue;  // guarded by m_mutex, as are the three below
    std::size_t m_queued = 0;                       // samples in m_queue
    bool m_ended = false;                           // no more samples will come
    bool m_abandoned = false;                       // nor will the rest be played
    std::string m_failure;
    std::thread m_thread;
};

}  // namespace vantrel
