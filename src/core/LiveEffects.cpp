#include "LiveEffects.h"

#include <algorithm>
#include <cmath>

#include "Effects.h"

namespace vantrel {

namespace Synth {

namespace {

// A change of the peak scaled to glides over about 20 ms: no step in level.
constexpr double scaleGlide = Dsp::PeakLimiter::release;

}  // namespace

LiveEffects::LiveEffects(const SynthParams& p, const VoiceLevel& level)
    : m_p(p), m_level(level), m_norm(std::tanh(p.drive)), m_flanger(p.flange), m_limiter(peakLimit) {}

void LiveEffects::mixed(double* samples, std::size_t count) {
    double peak = m_mixPeak;
    if (m_p.flange > 0) {
        for (std::size_t k = 0; k < count; ++k) {
            // Once the whole line holds silence, silence passes as it is.
            const bool silence = samples[k] == 0;
            if (silence && m_silentLine >= std::size_t(Dsp::Flanger::length)) {
                m_flanger.line[m_flanger.write] = 0;
                m_flanger.write = (m_flanger.write + 1) % Dsp::Flanger::length;
                continue;
            }
            const int written = m_flanger.write;
            samples[k] = m_flanger(samples[k], Dsp::Flanger::delayAt(m_mixed + k));
            m_silentLine = silence && m_flanger.line[written] == 0 ? m_silentLine + 1 : 0;
            peak = std::max(peak, std::abs(samples[k]));
        }
    } else {
        for (std::size_t k = 0; k < count; ++k) peak = std::max(peak, std::abs(samples[k]));
    }
    m_mixPeak = peak;
    m_mixed += count;
}

// Saturation of the signal scaled to the peak, then DC removal, at the
// voice's limit gain. tanh y = 1 - 2 / (e^2y + 1), within 4e-16 of the
// library's tanh at less than half its cost: this runs for every sample on
// the thread that hands the samples out.
double LiveEffects::saturated(double x) {
    if (x == 0 && m_dc.x1 == 0 && m_dc.y1 == 0) return 0;  // silence, once the DC blocker has settled
    const double e = std::exp(2 * (x * m_scale * m_p.drive));
    return m_dc((1 - 2 / (e + 1)) / m_norm) * m_level.limitGain;
}

double LiveEffects::target() const { return 0.85 / std::max(m_mixPeak, m_level.peakFor(m_remaining)); }

void LiveEffects::finish(double target, const double* mix, std::size_t count, std::optional<std::size_t> length,
                         double* out) {
    if (m_in == 0) m_scale = target;
    const std::size_t n = length.value_or(SIZE_MAX);
    const std::uint64_t base = m_out;  // the sample mix[0] holds
    // The limiter's input runs lookAhead samples before its output; what
    // follows the end of the rendering is silence.
    const auto feed = [&] {
        const std::uint64_t at = m_in++;
        if (at >= n) return m_limiter(0.0);
        m_scale += (target - m_scale) * scaleGlide;
        return m_limiter(saturated(mix[at - base]));
    };
    while (m_in < lookAhead) feed();
    const Finish fades{false, 1, n};
    for (std::size_t j = 0; j < count; ++j, ++m_out) out[j] = fades(feed(), std::size_t(m_out));
}

}  // namespace Synth

}  // namespace vantrel
