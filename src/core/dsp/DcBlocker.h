#pragma once

namespace vantrel {

namespace Dsp {

// DC blocker y[n] = x[n] - x[n-1] + R y[n-1] with R = 0.995 (J. O. Smith,
// "Introduction to Digital Filters", the DC blocker).
struct DcBlocker {
    double x1 = 0, y1 = 0;

    double operator()(double x) {
        y1 = 0.995 * y1 + x - x1;
        x1 = x;
        return y1;
    }
};

}  // namespace Dsp

}  // namespace vantrel
