#pragma once
// What is done to the mix of a live rendering, whose whole is never known at
// once. An exact rendering scales its mix to the peak of the whole before the
// saturation and then scales the result to the limit; here the mix is scaled
// to the largest peak known so far (of the mix rendered ahead, and the level
// the voice is calibrated to reach), the gain gliding when that changes, and
// the saturated signal is scaled by the voice's calibrated limit gain and then
// held under the limit by a look-ahead limiter. The flanger runs as the mix
// is rendered; the fades at both ends follow the limiter.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Dsp.h"
#include "SynthParams.h"

namespace Synth {

// What an exact rendering of the calibration text shows of a voice.
struct VoiceLevel {
    double mixPeak = 1e-9;  // of its mix: the peak a text of some length reaches
    double limitGain = 1;   // the peak limit over the saturated peak, when above it
};

class LiveEffects {
public:
    // p must be guarded.
    LiveEffects(const SynthParams& p, const VoiceLevel& level);

    // Each new stretch of the mix, in order, as it is rendered: the flanger
    // runs over it in place, and its peak is noted.
    void mixed(double* samples, std::size_t count);
    // Once the whole mix is rendered, its peak is the one to scale to.
    void mixComplete() { m_complete = true; }

    // Finishes the next count samples into out from the mix, which holds
    // those samples first and then `lookAhead` more, or fewer where the
    // rendering ends: it is `length` samples long when that is known.
    static constexpr std::size_t lookAhead = Dsp::PeakLimiter::ahead;
    void finish(const double* mix, std::size_t count, std::optional<std::size_t> length, double* out);

private:
    double saturated(double x);

    const SynthParams m_p;
    const VoiceLevel m_level;
    const double m_norm;
    Dsp::Flanger m_flanger;
    std::uint64_t m_mixed = 0;  // samples through the flanger
    double m_mixPeak = 1e-9;
    bool m_complete = false;

    double m_scale = 0;  // gliding towards 0.85 over the peak
    Dsp::DcBlocker m_dc;
    Dsp::PeakLimiter m_limiter;
    std::uint64_t m_in = 0;   // samples into the limiter
    std::uint64_t m_out = 0;  // samples finished
};

}  // namespace Synth
