#pragma once
// What is done to the mix of a live rendering, whose whole is never known at
// once. An exact rendering scales its mix to the peak of the whole before the
// saturation and then scales the result to the limit; here the mix is scaled
// to the larger of the peak of the mix rendered so far and the peak the rest
// may be expected to reach (from the voice's calibrated level and the length
// still to come), the gain gliding when that changes, and the saturated
// signal is scaled by the voice's calibrated limit gain and then held under
// the limit by a look-ahead limiter. Once the whole mix is rendered, its
// peak is the exact rendering's. The flanger runs as the mix is rendered; the
// fades at both ends follow the limiter.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "Dsp.h"
#include "SynthParams.h"
#include "VoiceLevel.h"

namespace vantrel {

namespace Synth {

class LiveEffects {
public:
    // p must be guarded.
    LiveEffects(const SynthParams& p, const VoiceLevel& level);

    // Each new stretch of the mix, in order, as it is rendered: the flanger
    // runs over it in place, and its peak is noted.
    void mixed(double* samples, std::size_t count);
    // How long the mix still to come is expected to sound: 0 once the whole
    // mix has come.
    void expectRemaining(double seconds) { m_remaining = seconds; }

    // What the mix is scaled towards, from what has been mixed and is
    // expected so far: a stretch is finished with the target of the moment
    // its mix (and the look-ahead after it) was all rendered, however much
    // later it is finished.
    double target() const;
    // Finishes the next count samples into out from the mix, which holds
    // those samples first and then `lookAhead` more, or fewer where the
    // rendering ends: it is `length` samples long when that is known.
    static constexpr std::size_t lookAhead = Dsp::PeakLimiter::ahead;
    void finish(double target, const double* mix, std::size_t count, std::optional<std::size_t> length, double* out);

private:
    double saturated(double x);

    const SynthParams m_p;
    const VoiceLevel m_level;
    const double m_norm;
    Dsp::Flanger m_flanger;
    std::uint64_t m_mixed = 0;     // samples through the flanger
    std::size_t m_silentLine = 0;  // silent samples in a row into the flanger
    double m_mixPeak = 1e-9;
    double m_remaining = 0;

    double m_scale = 0;  // gliding towards 0.85 over the peak
    Dsp::DcBlocker m_dc;
    Dsp::PeakLimiter m_limiter;
    std::uint64_t m_in = 0;   // samples into the limiter
    std::uint64_t m_out = 0;  // samples finished
};

}  // namespace Synth

}  // namespace vantrel
