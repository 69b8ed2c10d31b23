#pragma once
#include <cmath>

#include "dsp/Constants.h"
#include "dsp/OnePole.h"
#include "dsp/Xorshift32.h"

namespace vantrel {

namespace Dsp {

// Slow random pitch wander: a target within +-2 % held for 0.15 s to 0.35 s,
// followed very slowly. Draws from the layer's generator when a hold ends.
struct Jitter {
    OnePole value;
    double target = 0;
    int countdown = 0;

    // Draws the next target when the hold ends; call before the sample's noise draw.
    void step(Xorshift32& rng) {
        if (--countdown > 0) return;
        target = (2 * rng() - 1) * 0.02;
        countdown = int((std::abs(2 * rng() - 1) * 0.2 + 0.15) * sampleRate);
    }

    double operator()() { return value(target, 0.00005); }
};

}  // namespace Dsp

}  // namespace vantrel
