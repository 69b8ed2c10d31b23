#pragma once
#include <cmath>

#include "dsp/Constants.h"

namespace vantrel {

namespace Dsp {

// Second-order Butterworth low-pass: the low-pass biquad of R. Bristow-Johnson's
// "Cookbook formulae for audio EQ biquad filter coefficients", Q = 1/sqrt 2.
struct LowPass {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    explicit LowPass(double cutoff) {
        const double w = twoPi * cutoff / sampleRate;
        const double cosW = std::cos(w);
        const double a = std::sin(w) / std::sqrt(2.0);
        const double a0 = 1 + a;
        b0 = (1 - cosW) / 2 / a0;
        b1 = (1 - cosW) / a0;
        b2 = b0;
        a1 = 2 * cosW / a0;
        a2 = (1 - a) / a0;
    }

    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace Dsp

}  // namespace vantrel
