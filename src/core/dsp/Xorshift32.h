#pragma once
#include <cstdint>

namespace vantrel {

namespace Dsp {

// 32-bit xorshift with shifts (13, 17, 5), after G. Marsaglia, "Xorshift
// RNGs", Journal of Statistical Software 8(14), 2003; uniform in [0, 1).
struct Xorshift32 {
    std::uint32_t x;

    double operator()() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x / 4294967296.0;
    }
};

}  // namespace Dsp

}  // namespace vantrel
