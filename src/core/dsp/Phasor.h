#pragma once

namespace vantrel {

namespace Dsp {

// Phase in cycles, wrapped once per step into [0, 1).
struct Phasor {
    double phase = 0;

    double operator()(double increment) {
        phase += increment;
        if (phase >= 1) phase -= 1;
        return phase;
    }
};

}  // namespace Dsp

}  // namespace vantrel
