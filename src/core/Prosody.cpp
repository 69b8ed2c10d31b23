/*
 * Turns whole-number settings into multiplying factors; the conversions do not check the range
 * themselves, valid() does.
 */
#include "Prosody.h"

#include <cmath>

namespace vantrel {

// Both curves give 1 at rate 0, so they meet there.
double Prosody::pace() const { return rate < 0 ? std::exp2(rate / 100.0) : std::pow(6.0, rate / 100.0); }
double Prosody::pitchFactor() const { return std::exp2(pitch / 100.0); }
double Prosody::gain() const { return volume < 0 ? 1 + volume / 100.0 : 1.0; }

bool Prosody::valid() const {
    const auto inRange = [](int v) { return v >= lowest && v <= highest; };
    return inRange(rate) && inRange(pitch) && inRange(volume);
}

}  // namespace vantrel
