#pragma once

namespace vantrel {

// Prosody on top of the voice, on the desktop speech service's scale: -100
// to 100 each, 0 the voice as it is. Rate sets a pace factor, 2^(rate/100)
// below 0 (half the pace at -100) and 6^(rate/100) above (six times at 100),
// that divides phoneme durations, word gaps and clause pauses alike; pitch
// scales the fundamental by 2^(pitch/100); volume below 0 scales the output
// down to silence at -100 (above 0 it stays: the voice is at full scale).
struct Prosody {
    // The scale of each value, and how a command line names it.
    static constexpr int lowest = -100, highest = 100;
    static constexpr const char* scale = "a whole number from -100 to 100";

    int rate = 0, pitch = 0, volume = 0;

    double pace() const;
    double pitchFactor() const;
    double gain() const;
    bool valid() const;  // every value within lowest..highest
};

}  // namespace vantrel
