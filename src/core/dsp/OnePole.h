#pragma once

namespace vantrel {

namespace Dsp {

// One-pole smoother, y += (target - y) * coef: the exponential moving average.
// For a time constant tau the coefficient is 1 - e^(-1 / (tau * fs)).
struct OnePole {
    double y = 0;

    double operator()(double target, double coef) {
        y += (target - y) * coef;
        return y;
    }
};

}  // namespace Dsp

}  // namespace vantrel
