#pragma once
// Lets another thread stop a rendering between two blocks of work and follow
// its progress. A block is a few milliseconds of work at most.
#include <atomic>
#include <cstdint>

namespace vantrel {

struct RenderControl {
    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> done{0};   // units of work finished
    std::atomic<std::uint64_t> total{0};  // units of work in all, 0 until known

    // From 0 to 1; 0 until the total is known.
    double progress() const {
        const std::uint64_t t = total.load(std::memory_order_relaxed);
        return t == 0 ? 0.0 : double(done.load(std::memory_order_relaxed)) / double(t);
    }
    // For the next piece of work: nothing done, the total not known yet.
    void restart() {
        done.store(0, std::memory_order_relaxed);
        total.store(0, std::memory_order_relaxed);
    }
    bool stopped() const { return cancelled.load(std::memory_order_relaxed); }
    void advance(std::uint64_t units) { done.fetch_add(units, std::memory_order_relaxed); }
};

}  // namespace vantrel
