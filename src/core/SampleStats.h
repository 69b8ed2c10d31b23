#pragma once
// Duration, peak and RMS level of a rendering, as the render mode reports them.
#include <cmath>
#include <span>

#include "SampleRate.h"

namespace vantrel {

struct SampleStats {
    double duration = 0;  // seconds
    float peak = 0;       // largest magnitude, in single precision
    double rms = 0;

    // One pass in order: the peak in single precision (a NaN never replaces
    // it), each square in single precision summed in double precision.
    static SampleStats of(std::span<const float> samples) {
        float peak = 0;
        double sumSquares = 0;
        for (const float s : samples) {
            const float magnitude = std::fabs(s);
            if (peak <= magnitude) peak = magnitude;
            const float square = s * s;
            sumSquares += double(square);
        }
        const double n = double(samples.size());
        return {n / Audio::sampleRate, peak, std::sqrt(sumSquares / n)};
    }
};

}  // namespace vantrel
