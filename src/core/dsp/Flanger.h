#pragma once
#include <array>
#include <cmath>
#include <cstddef>

#include "dsp/Constants.h"

namespace vantrel {

namespace Dsp {

// Flanger with feedback: a 0.5 ms to 4.5 ms delay swept at 0.35 Hz, read
// with linear interpolation from a line of 9 ms.
struct Flanger {
    static constexpr int length = 396;
    static_assert(length == int(0.009 * sampleRate));
    static constexpr double sweep = 2.199114857512855;  // 2 pi * 0.35 Hz

    double amount;
    std::array<double, length> line{};
    int write = 0;

    explicit Flanger(double amount) : amount(amount) {}

    // The delay at sample k, in samples; it depends on time alone.
    static double delayAt(std::size_t k) { return (0.002 * std::sin((k / sampleRate) * sweep) + 0.0025) * sampleRate; }

    double operator()(double dry, double delay) {
        double p = write - delay;
        while (p < 0) p += length;
        const int q = int(p);
        const double frac = p - q;
        const double delayed = frac * line[(q + 1) % length] + (1 - frac) * line[q % length];
        line[write] = delayed * 0.45 * amount + dry;
        write = (write + 1) % length;
        return dry + amount * delayed;
    }
};

}  // namespace Dsp

}  // namespace vantrel
