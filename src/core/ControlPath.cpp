/*
 * Turns a plan of segments into what the voice follows at each sample. extendTargets keeps an
 * entry per segment and a closing silence; the call operator walks both lists in step, filling a
 * block with pointers to entries, vibrato phases and filter settings, from which finishPart
 * derives sines and coefficients. Blocks have to be run in order, since State carries over, and a
 * block's parts only after the call that filled it.
 */
#include "ControlPath.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace Synth {

namespace {

// Coefficients of the cascade and the frication resonator for given settings;
// the fourth cascade resonance stands at 3300 Hz times the voice's character.
struct FilterTuner {
    double character;
    Dsp::ResonatorTuner tuners[5];

    Tuning operator()(const FilterSettings& s) {
        return {{tuners[0](s.formants[0], 80), tuners[1](s.formants[1], 110), tuners[2](s.formants[2], 160),
                 tuners[3](3300 * character, 250)},
                tuners[4](s.noiseCentre, s.noiseWidth)};
    }
};

}  // namespace

void extendTargets(std::vector<SourceTargets>& targets, std::span<const Segment> added, const SynthParams& p,
                   double ratio) {
    if (added.empty()) return;
    const double base = p.pitch * ratio;
    // The old silence entry goes first, so that targets[i] stays the entry of segment i. Growing
    // the vector may move its entries, so pointers in blocks filled earlier no longer hold.
    if (!targets.empty()) targets.pop_back();
    for (const Segment& s : added) {
        // With breath 0.2, an av of 1 and an ah of 0 give voicing 0.8 and aspiration 0.14. With
        // flat 0.5, an f0m of 1.2 raises the pitch by 10 percent; flat 1 removes that movement.
        targets.push_back({s.av * (1 - p.breath), std::max(s.ah, (0.7 * s.av + s.ah) * p.breath), s.af,
                           s.fast ? alphaFast : alphaSlow, base * (1 + (s.f0m - 1) * (1 - p.flat)) * s.pitchScale,
                           s.buzzMod});
    }
    SourceTargets after = targets.back();
    after.voicing = after.aspiration = after.frication = 0;
    targets.push_back(after);
}

// A glide below 5 ms counts as 5 ms, so the formants never jump to a target within one sample.
double glideCoefficient(const SynthParams& p) {
    return 1 - std::exp(-1 / (std::max(0.005, p.glide) * Dsp::sampleRate));
}

// Each layer's vibrato starts a third of a cycle after the previous one's.
ControlPath::State::State(int layer)
    : formant{{neutralF[0]}, {neutralF[1]}, {neutralF[2]}}, vibrato{std::fmod(0.33 * layer, 1.0)} {}

void ControlPath::State::rest(std::size_t samples, const Segment& segment, const SynthParams& p) {
    t += double(samples) / Dsp::sampleRate;
    vibrato.phase = std::fmod(vibrato.phase + double(samples) * (p.vibRate / Dsp::sampleRate), 1.0);
    for (int k = 0; k < 3; ++k) formant[k].y = segment.f[k] * p.character;
}

void ControlPath::operator()(std::size_t begin, std::size_t end, ControlBlock& block) {
    State s = state;  // a local copy stays in registers, as the block cannot alias it
    const double vibStep = p.vibRate / Dsp::sampleRate;
    const double glide = glideCoefficient(p);
    const double character = p.character;

    std::size_t tuned = 0;
    for (std::size_t i = begin; i < end; ++i) {
        block.vibratoPhase[i - begin] = s.vibrato(vibStep);
        s.t += 1 / Dsp::sampleRate;
        // The time left over carries into the next segment, so rounding to samples does not add
        // up, and a loop is needed to pass segments shorter than a sample. The entry for segment 0
        // is not written here.
        while (s.index < segments.size() && s.t >= segments[s.index].dur) {
            s.t -= segments[s.index].dur;
            ++s.index;
            if (starts) starts[s.index] = i;
        }
        const bool inside = s.index < segments.size();
        // Past the end the last segment still shapes the filters while the silence entry sets the
        // amplitudes. There must be at least one segment, or the index would wrap round.
        const Segment& seg = segments[inside ? s.index : segments.size() - 1];
        block.targets[i - begin] = &targets[inside ? s.index : segments.size()];

        // Diphthongs glide along a smoothstep, 3x^2 - 2x^3.
        Formants target = seg.f;
        if (seg.fEnd) {
            // After the last segment t goes on growing; the limit of 1 holds a diphthong at its
            // end.
            const double x = std::min(1.0, s.t / seg.dur);
            const double e = (3 - 2 * x) * (x * x);
            for (int k = 0; k < 3; ++k) target[k] = seg.f[k] + ((*seg.fEnd)[k] - seg.f[k]) * e;
        }
        for (int k = 0; k < 3; ++k) s.formant[k](target[k] * character, glide);
        if (seg.nf > 0) {
            s.noiseCentre(seg.nf, alphaFast);
            s.noiseWidth(seg.nb, alphaFast);
        }
        // Counted from the start of the rendering, not of the block, so updates fall on the same
        // samples however it is divided.
        if (i % tuningInterval == 0) {
            block.settings[tuned++] = {
                {s.formant[0].y, s.formant[1].y, s.formant[2].y}, s.noiseCentre.y, s.noiseWidth.y};
        }
    }
    block.updates = tuned;
    state = s;
}

// A full block gives each part 512 samples and 64 updates. With 1000 samples and 125 updates, part
// 0 takes 512 and 64, part 1 takes 488 and 61, and the rest find nothing to do.
void finishPart(const SynthParams& p, std::size_t begin, std::size_t end, std::size_t part, ControlBlock& block) {
    constexpr std::size_t samplesPerPart = blockSize / blockParts;
    const std::size_t first = std::min(end, begin + part * samplesPerPart);
    const std::size_t last = std::min(end, first + samplesPerPart);
    for (std::size_t i = first; i < last; ++i)
        block.vibrato[i - begin] = std::sin(Dsp::twoPi * block.vibratoPhase[i - begin]);
    if (p.ringMod > 0) {
        const double ringStep = Dsp::twoPi * p.ringHz;
        // The sine comes from the absolute sample number, so it runs on across blocks and parts
        // without shared state. With ringMod 0.3 the factor swings between 0.4 and 1.
        for (std::size_t i = first; i < last; ++i)
            block.ring[i - begin] = p.ringMod * std::sin(ringStep * i / Dsp::sampleRate) + (1 - p.ringMod);
    }

    constexpr std::size_t tuningsPerPart = blockSize / tuningInterval / blockParts;
    const std::size_t firstUpdate = std::min(block.updates, part * tuningsPerPart);
    const std::size_t lastUpdate = std::min(block.updates, firstUpdate + tuningsPerPart);
    FilterTuner tuner{p.character, {}};
    for (std::size_t u = firstUpdate; u < lastUpdate; ++u) block.tunings[u] = tuner(block.settings[u]);
}

}  // namespace Synth

}  // namespace vantrel
