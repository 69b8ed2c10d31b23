#pragma once

namespace vantrel {

// Code built for SSE, as the core is, runs several times slower on a thread
// whose AVX registers have their upper halves in use: every SSE instruction
// then has to merge with them. A host process can leave a thread so (Qt's
// start-up does), and a new thread inherits the state of the one that
// started it, so the renderer clears the upper halves before it starts, and
// the threads it starts begin clean.
namespace VectorState {

inline void clearUpperHalves() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx")) __asm__ volatile("vzeroupper");
#endif
}

}  // namespace VectorState

}  // namespace vantrel
