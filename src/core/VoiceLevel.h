#pragma once
// What an exact rendering of a calibration text shows of a voice's level, for
// live renderings to scale to before the whole of an utterance is known: the
// peak its mix reaches over stretches of several lengths (the longer the
// stretch, the rarer the peak it holds, above all where several layers beat
// against each other), and the gain that kept the saturated mix within the
// limit.
#include <array>
#include <cstddef>

#include "SynthParams.h"

namespace vantrel {

namespace Synth {

struct VoiceLevel {
    static constexpr std::size_t scales = 6;
    std::array<double, scales> seconds{};  // stretch lengths, doubling; the last is the whole text
    std::array<double, scales> peaks{};    // the median peak of the mix over stretches that long
    double growth = 1;                     // of the peak each time the length doubles beyond the whole
    double limitGain = 1;

    // From the mix of the calibration text (n samples, flangerPeak its peak
    // after the flanger), in voice p with `layers` layers.
    static VoiceLevel measure(const double* mix, std::size_t n, double flangerPeak, const SynthParams& p,
                              std::size_t layers, double limitGain);

    // The peak a stretch of mix this long may be expected to reach; 0 for none.
    double peakFor(double stretchSeconds) const;
};

}  // namespace Synth

}  // namespace vantrel
