#pragma once
#include <algorithm>
#include <array>
#include <cmath>

#include "SampleRate.h"
#include "dsp/Constants.h"

namespace vantrel {

namespace Dsp {

// Look-ahead peak limiter: the signal comes out `ahead` samples late, and
// its gain ramps down linearly over those samples to meet each sample that
// would pass the limit, so that none does and the gain never jumps; after
// the peak it recovers with a one-pole release. The usual design of a
// brick-wall limiter with look-ahead (e.g. U. Zoelzer, "DAFX: Digital Audio
// Effects", 2nd ed., section 4.2.2, limiter), with a linear attack ramp.
struct PeakLimiter {
    static constexpr int ahead = 88;  // 2 ms
    static_assert(ahead == int(0.002 * sampleRate));
    static constexpr double release = 1 - Audio::exp(-1 / (0.02 * sampleRate));  // a 20 ms recovery

    double limit;
    std::array<double, ahead> line{};  // the samples not yet out
    int write = 0;
    // Samples still in the line that must come out at `gain` at most, by age.
    struct Peak {
        int age;  // samples until it comes out
        double gain;
    };
    std::array<Peak, ahead> peaks{};
    int first = 0, count = 0;
    double envelope = 1;

    explicit PeakLimiter(double limit) : limit(limit) {}

    double operator()(double x) {
        const double delayed = line[write];
        line[write] = x;
        write = write + 1 == ahead ? 0 : write + 1;
        // Every waiting peak is a sample closer; the one coming out now leaves.
        double target = 1;
        for (int k = 0; k < count; ++k) {
            Peak& peak = peaks[(first + k) % ahead];
            --peak.age;
            target = std::min(target, peak.gain + (1 - peak.gain) * peak.age / ahead);
        }
        if (count > 0 && peaks[first].age == 0) {
            first = (first + 1) % ahead;
            --count;
        }
        if (const double magnitude = std::abs(x); magnitude > limit) {
            peaks[(first + count) % ahead] = {ahead, limit / magnitude};
            ++count;
        }
        envelope = target < envelope ? target : envelope + (target - envelope) * release;
        return std::clamp(delayed * envelope, -limit, limit);
    }
};

}  // namespace Dsp

}  // namespace vantrel
