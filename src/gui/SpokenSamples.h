#pragma once
// The samples of one SPEAK as they are rendered: written by the speech
// service's worker, read where they lie by the player and the oscilloscope.
// Samples are kept in fixed blocks that never move, so readers need no lock:
// what size() reports is there to read. At most capacity samples are kept
// (the one-hour limit), and those of a finished utterance are all of it.
//
// The writer keeps only so far ahead of the player: it waits while more
// than aheadSamples lie rendered and not yet taken, unless nobody plays
// (unpaced) or the utterance was abandoned.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

class SpokenSamples {
public:
    static constexpr std::size_t blockSamples = std::size_t(1) << 16;

    explicit SpokenSamples(std::size_t capacity, std::size_t aheadSamples);
    // A finished utterance holding samples.
    static std::shared_ptr<SpokenSamples> finishedWith(std::span<const float> samples);

    // Any thread.
    std::size_t size() const { return m_size.load(std::memory_order_acquire); }
    bool empty() const { return size() == 0; }
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    float operator[](std::size_t i) const { return m_blocks[i / blockSamples][i % blockSamples]; }
    // Copies up to count samples from index from; returns how many.
    std::size_t copy(std::size_t from, float* out, std::size_t count) const;
    std::vector<float> toVector() const;
    std::size_t capacity() const { return m_capacity; }

    // The writer's. Appends what fits and returns how many samples did.
    std::size_t append(std::span<const float> samples);
    void finish();
    // Waits until there is room ahead of the player; false once abandoned.
    bool waitForRoom();

    // The player's: it has taken the samples before index taken.
    void setTaken(std::size_t taken);
    // Nobody plays these samples: the writer goes on without waiting.
    void unpace();
    // The utterance is dropped: the writer stops waiting and writes no more.
    void abandon();
    bool abandoned() const;

private:
    std::size_t m_capacity;
    std::size_t m_ahead;
    std::vector<std::unique_ptr<float[]>> m_blocks;  // sized once; blocks made as they fill
    std::atomic<std::size_t> m_size{0};
    std::atomic<bool> m_finished{false};

    mutable std::mutex m_lock;
    std::condition_variable m_room;
    std::size_t m_taken = 0;
    bool m_paced = true;
    bool m_abandoned = false;
};
