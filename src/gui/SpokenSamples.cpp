/*
 * Passes samples from one writer to readers through blocks that stay put once made. append fills
 * the blocks and then publishes the new size, which readers load before touching any sample.
 * Pacing is separate: waitForRoom sleeps under the lock until setTaken, unpace or abandon changes
 * its condition and wakes it.
 */
#include "SpokenSamples.h"

#include <algorithm>

// Rounds up, so a capacity of 65537 gets two block slots.
SpokenSamples::SpokenSamples(std::size_t capacity, std::size_t aheadSamples)
    : m_capacity(capacity), m_ahead(aheadSamples), m_blocks((capacity + blockSamples - 1) / blockSamples) {}

std::shared_ptr<SpokenSamples> SpokenSamples::finishedWith(std::span<const float> samples) {
    auto spoken = std::make_shared<SpokenSamples>(samples.size(), samples.size());
    spoken->append(samples);
    spoken->finish();
    return spoken;
}

// Copies block by block: 10 samples from index 65530 go as runs of 6 and 4. A start at or past the
// end copies nothing and returns 0.
std::size_t SpokenSamples::copy(std::size_t from, float* out, std::size_t count) const {
    const std::size_t end = std::min(size(), from + count);
    for (std::size_t i = from; i < end;) {
        const std::size_t offset = i % blockSamples;
        const std::size_t run = std::min(end - i, blockSamples - offset);
        std::copy_n(m_blocks[i / blockSamples].get() + offset, run, out + (i - from));
        i += run;
    }
    return from < end ? end - from : 0;
}

std::vector<float> SpokenSamples::toVector() const {
    std::vector<float> samples(size());
    copy(0, samples.data(), samples.size());
    return samples;
}

std::size_t SpokenSamples::append(std::span<const float> samples) {
    // Relaxed is enough, as only the writer changes the size.
    const std::size_t start = m_size.load(std::memory_order_relaxed);
    const std::size_t count = std::min(samples.size(), m_capacity - start);
    for (std::size_t i = start; i < start + count;) {
        auto& block = m_blocks[i / blockSamples];
        if (!block) block = std::make_unique_for_overwrite<float[]>(blockSamples);
        const std::size_t offset = i % blockSamples;
        const std::size_t run = std::min(start + count - i, blockSamples - offset);
        std::copy_n(samples.data() + (i - start), run, block.get() + offset);
        i += run;
    }
    // Stored last, with release: a reader that sees the new size also sees the blocks and samples
    // below it.
    m_size.store(start + count, std::memory_order_release);
    return count;
}

void SpokenSamples::finish() { m_finished.store(true, std::memory_order_release); }

bool SpokenSamples::waitForRoom() {
    std::unique_lock lock(m_lock);
    // With 1000 taken and 5000 ahead, the writer goes on at size 5999 and waits at 6000.
    m_room.wait(lock, [this] { return m_abandoned || !m_paced || size() < m_taken + m_ahead; });
    return !m_abandoned;
}

void SpokenSamples::setTaken(std::size_t taken) {
    {
        const std::lock_guard lock(m_lock);
        // The mark only moves forward; an older or equal position wakes nobody.
        if (taken <= m_taken) return;
        m_taken = taken;
    }
    m_room.notify_all();
}

void SpokenSamples::unpace() {
    {
        const std::lock_guard lock(m_lock);
        m_paced = false;
    }
    m_room.notify_all();
}

void SpokenSamples::abandon() {
    {
        const std::lock_guard lock(m_lock);
        m_abandoned = true;
    }
    m_room.notify_all();
}

bool SpokenSamples::abandoned() const {
    const std::lock_guard lock(m_lock);
    return m_abandoned;
}
