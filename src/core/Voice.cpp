#include "Voice.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace Synth {

namespace {

// The glottal source is a sawtooth through a one-pole low-pass at 1100 Hz.
constexpr double glottalCoef = 0.14505953413438166;
static_assert(glottalCoef == 1 - Audio::exp(-Dsp::twoPi * 1100 / Dsp::sampleRate));

template <bool first, bool measure>
void run(Voice::State& state, const SynthParams& p, double amp, std::size_t begin, std::size_t end,
         const ControlBlock& block, double* buffer, double* peak) {
    double largest = measure ? *peak : 0;
    Voice::State s = state;  // a local copy stays in registers, as the buffer cannot alias it
    const double glide = glideCoefficient(p);
    const double vibDepth = p.vibDepth;
    const bool ringOn = p.ringMod > 0;

    std::size_t tuned = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const std::size_t k = i - begin;
        const SourceTargets& targets = *block.targets[k];
        s.jitter.step(s.rng);
        const double v = s.voicing(targets.voicing, targets.alpha);
        const double af = s.frication(targets.frication, targets.alpha);
        const double ah = s.aspiration(targets.aspiration, targets.alpha);
        const double f0s = s.f0Smooth(targets.f0, glide);
        const double j = s.jitter();
        const double f0 = f0s * (1 + vibDepth * block.vibrato[k] + j);

        const double phase = s.glottalPhase(f0 / Dsp::sampleRate);
        const double source = s.glottal(2 * phase - 1, glottalCoef);
        const double w = 2 * s.rng() - 1;
        // Voiced fricatives buzz: their noise follows the glottal cycle.
        const double afe = targets.buzzMod ? af * (0.55 + 0.45 * std::sin(Dsp::twoPi * phase)) : af;

        if (i % tuningInterval == 0) {
            const Tuning& tuning = block.tunings[tuned++];
            for (int r = 0; r < 4; ++r) s.cascade[r].k = tuning.cascade[r];
            s.fricationResonator.k = tuning.frication;
        }
        // The source gains (voicing 0.5, aspiration 0.06, frication 0.35) are
        // this voice's own balance, not taken from a published synthesiser.
        const double x = 0.5 * v * source + 0.06 * ah * w;
        const double voiced = s.cascade[3](s.cascade[2](s.cascade[1](s.cascade[0](x))));
        const double noise = s.fricationResonator(s.noiseLowPass(w));
        double out = voiced + 0.35 * afe * noise;
        if (ringOn) out = out * block.ring[k];
        if constexpr (first)
            buffer[k] = out * amp;
        else
            buffer[k] += out * amp;
        if constexpr (measure) largest = std::max(largest, std::abs(buffer[k]));
    }
    state = s;
    if constexpr (measure) *peak = largest;
}

}  // namespace

// Each layer draws its own noise; the frication noise is low-passed at a
// cut-off the sibilance sets.
Voice::State::State(const SynthParams& p, double ratio, int layer)
    : f0Smooth{p.pitch * ratio},
      rng{7919u * unsigned(layer) + 22222u},
      noiseLowPass(std::min(Dsp::maxFrequency, 10000 * p.sibilance + 6000)) {}

void Voice::State::rest(const SourceTargets& targets) {
    voicing.y = frication.y = aspiration.y = glottal.y = 0;
    for (Dsp::Resonator& r : cascade) r.y1 = r.y2 = 0;
    fricationResonator.y1 = fricationResonator.y2 = 0;
    f0Smooth.y = targets.f0;
}

void Voice::operator()(std::size_t begin, std::size_t end, const ControlBlock& block, double* buffer, bool first,
                       double* peak) {
    if (first)
        peak ? run<true, true>(state, p, amp, begin, end, block, buffer, peak)
             : run<true, false>(state, p, amp, begin, end, block, buffer, peak);
    else
        peak ? run<false, true>(state, p, amp, begin, end, block, buffer, peak)
             : run<false, false>(state, p, amp, begin, end, block, buffer, peak);
}

}  // namespace Synth

}  // namespace vantrel
