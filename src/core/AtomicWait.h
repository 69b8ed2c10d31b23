#pragma once
// Waiting for a counter that another thread moves on. The other thread is
// usually microseconds away from it, and sleeping and waking cost a system
// call each, so a wait spins for a while before it sleeps.
#include <atomic>
#include <cstdint>

namespace vantrel {

namespace AtomicWait {

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Until counter >= target.
inline void waitUntil(const std::atomic<std::uint32_t>& counter, std::uint32_t target) {
    for (int spin = 0; spin < 256; ++spin) {
        if (counter.load(std::memory_order_acquire) >= target) return;
        relax();
    }
    for (auto seen = counter.load(std::memory_order_acquire); seen < target;
         seen = counter.load(std::memory_order_acquire))
        counter.wait(seen, std::memory_order_acquire);
}

inline void advance(std::atomic<std::uint32_t>& counter) {
    counter.fetch_add(1, std::memory_order_release);
    counter.notify_one();
}

}  // namespace AtomicWait

}  // namespace vantrel
