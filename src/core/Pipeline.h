#pragma once
// Spreading one render over two cores without changing a sample: every value
// is computed by the same operations in the same order whichever thread runs
// it and however the threads are timed. Without a worker thread (none given,
// or none could be started) the work runs on the calling thread alone, with
// the same results.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "AtomicWait.h"
#include "WorkerThread.h"

namespace vantrel {

namespace Pipeline {

// The blocks in flight between the two threads of run(). Callers that run
// again and again keep one: a block can be large, and fresh memory for it
// costs page faults every time.
template <class Block, std::size_t depth = 4>
class Ring {
public:
    static_assert(depth >= 2);
    static constexpr std::size_t size = depth;

    struct Slot {
        Block block;
        std::atomic<std::uint32_t> claimed{0}, finished{0};
    };

    Slot& operator[](std::size_t k) {
        if (!m_slots) m_slots = std::make_unique_for_overwrite<Slot[]>(depth);
        return m_slots[k % depth];
    }

private:
    std::unique_ptr<Slot[]> m_slots;
};

// For k = 0 to count - 1: produce(k, block), then share(k, block, part) for
// part = 0 to parts - 1, then consume(k, block).
//
// produce runs in order on the calling thread and consume in order on a
// second thread, at most `depth` blocks behind, through a ring of blocks that
// keeps memory flat. The parts of a block are independent of each other, and
// whichever thread is free takes the next one: the consumer before it
// consumes the block, the producer where it would wait for the consumer (the
// ring is full, or every block is produced), oldest block first. So the
// producer stays ahead, the consumer never waits for a block while the
// producer is busy with parts, and the faster thread takes on more of them.
//
// Once *cancelled is set no further block is produced; the blocks already
// produced are consumed, and the result is false.
//
// The calling thread may have work of its own that needs none of these
// blocks: aside() does a piece of it, and returns false when there is none.
// Where the calling thread would wait, it does that before any part, so that
// the consumer takes on more of the parts and the two stay busy.
struct NothingAside {
    bool operator()() const { return false; }
};

template <std::size_t parts, class Block, std::size_t depth, class Produce, class Share, class Consume,
          class Aside = NothingAside>
bool run(WorkerThread* worker, Ring<Block, depth>& ring, std::size_t count, Produce&& produce, Share&& share,
         Consume&& consume, const std::atomic<bool>* cancelled = nullptr, Aside&& aside = {}) {
    static_assert(parts >= 1);
    const auto stop = [cancelled] { return cancelled && cancelled->load(std::memory_order_relaxed); };
    std::atomic<std::uint32_t> produced{0}, consumed{0};
    // Blocks there will be: count, or fewer once cancelled. Set before
    // `produced` moves on, so the consumer sees it when it wakes.
    std::atomic<std::size_t> total{count};

    const auto help = [&](std::size_t k) {
        auto& slot = ring[k];
        for (std::uint32_t part; (part = slot.claimed.fetch_add(1, std::memory_order_relaxed)) < parts;) {
            share(k, slot.block, std::size_t(part));
            if (slot.finished.fetch_add(1, std::memory_order_release) + 1 == parts) slot.finished.notify_one();
        }
    };

    auto consumer = [&] {
        for (std::size_t k = 0;; ++k) {
            AtomicWait::waitUntil(produced, std::uint32_t(k + 1));
            if (k >= total.load(std::memory_order_acquire)) return;
            help(k);
            auto& slot = ring[k];
            AtomicWait::waitUntil(slot.finished, parts);
            consume(k, std::as_const(slot.block));
            AtomicWait::advance(consumed);
        }
    };
    if (count == 0) return true;
    if (!worker || !worker->post(consumer)) {
        for (std::size_t k = 0; k < count; ++k) {
            if (stop()) return false;
            produce(k, ring[0].block);
            for (std::size_t part = 0; part < parts; ++part) share(k, ring[0].block, part);
            consume(k, std::as_const(ring[0].block));
        }
        return true;
    }

    // Until `blocks` are consumed, of the `made` produced: the work aside
    // first, then the parts of the blocks in flight, oldest first.
    const auto waitForConsumer = [&](std::uint32_t blocks, std::size_t made) {
        for (std::size_t k; (k = consumed.load(std::memory_order_acquire)) < blocks;) {
            if (aside()) continue;
            while (k < made && ring[k].claimed.load(std::memory_order_relaxed) >= parts) ++k;
            if (k == made) break;
            help(k);
        }
        AtomicWait::waitUntil(consumed, blocks);
    };
    for (std::size_t k = 0; k <= count; ++k) {
        if (k == count || stop()) {
            total.store(k, std::memory_order_release);
            AtomicWait::advance(produced);  // wakes the consumer to find the end
            waitForConsumer(std::uint32_t(k), k);
            worker->wait();
            return k == count;
        }
        if (k >= depth) waitForConsumer(std::uint32_t(k - depth + 1), k);
        auto& slot = ring[k];
        slot.claimed.store(0, std::memory_order_relaxed);
        slot.finished.store(0, std::memory_order_relaxed);
        produce(k, slot.block);
        AtomicWait::advance(produced);
    }
    return true;
}

// Calls body(k) for k = 0 to count - 1, in no particular order, on the
// calling thread and the worker, each taking the next k as soon as it is free.
template <class Body>
void forEach(WorkerThread* worker, std::size_t count, Body&& body) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;) body(k);
    };
    const bool helped = count > 1 && worker && worker->post(work);
    work();
    if (helped) worker->wait();
}

}  // namespace Pipeline

}  // namespace vantrel
