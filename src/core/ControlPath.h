#pragma once
// The control path of a voice layer: steps through the segments sample by
// sample, glides the formants and the noise filter towards their targets and
// runs the vibrato phase, handing the voice a block of targets at a time. The
// sines and filter coefficients that follow from a block depend on it alone,
// so they are computed in parts that either of two threads can take.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Dsp.h"
#include "Segments.h"
#include "SynthParams.h"

namespace vantrel {

namespace Synth {

constexpr std::size_t tuningInterval = 8;  // samples between filter coefficient updates
constexpr std::size_t blockSize = 8192;    // samples the control path hands to the voice at once
constexpr std::size_t blockParts = 16;     // parts of a block's sines and coefficients, taken by either thread

// Coefficient of the one-pole smoothers for a time constant in seconds.
consteval double smoothing(double seconds) { return 1 - Audio::exp(-1 / (seconds * Dsp::sampleRate)); }
constexpr double alphaFast = 0.0037721569671602673;  // amplitudes of stops, and the noise filter: 6 ms
constexpr double alphaSlow = 0.0018878604921991338;  // other amplitudes: 12 ms
static_assert(alphaFast == smoothing(0.006) && alphaSlow == smoothing(0.012));

// What the voice follows while a segment is current; past the last segment
// the amplitudes fall to 0 and the rest stays as the last segment set it.
struct SourceTargets {
    double voicing = 0, aspiration = 0, frication = 0;
    double alpha = alphaSlow;  // amplitude smoothing coefficient
    double f0 = 0;             // fundamental with the intonation
    bool buzzMod = false;
};

// Extends targets (one entry per segment, then one for the silence after the
// last) by the entries of segments added to the plan since.
void extendTargets(std::vector<SourceTargets>& targets, std::span<const Segment> added, const SynthParams& p,
                   double ratio);

// Centres and bandwidths of the filters at one coefficient update.
struct FilterSettings {
    Formants formants;
    double noiseCentre, noiseWidth;
};

struct Tuning {
    std::array<Dsp::Coefficients, 4> cascade;
    Dsp::Coefficients frication;
};

// One block of samples as the control path hands it to the voice. The control
// path fills in the targets, the vibrato phases and the filter settings; the
// sines and coefficients that follow from them are computed in parts.
struct ControlBlock {
    std::array<const SourceTargets*, blockSize> targets;
    std::array<double, blockSize> vibratoPhase;
    std::array<double, blockSize> vibrato;  // sine of the vibrato phase
    std::array<double, blockSize> ring;     // ring modulator factor, when it is on
    std::size_t updates = 0;                // coefficient updates in the block, one per multiple of 8
    std::array<FilterSettings, blockSize / tuningInterval> settings;
    std::array<Tuning, blockSize / tuningInterval> tunings;
};

// Smoothing coefficient of the fundamental and the formants.
double glideCoefficient(const SynthParams& p);

struct ControlPath {
    struct State {
        explicit State(int layer);

        double t = 0;  // seconds into the current segment
        std::size_t index = 0;
        Dsp::OnePole formant[3];
        Dsp::OnePole noiseCentre{3000}, noiseWidth{3000};
        Dsp::Phasor vibrato;

        // Passes `samples` of the current segment, a silent one, without
        // stepping through them: the time and the vibrato move on, and the
        // formants settle on the segment's.
        void rest(std::size_t samples, const Segment& segment, const SynthParams& p);
    };

    const std::vector<Segment>& segments;
    const std::vector<SourceTargets>& targets;  // one per segment, then the silence after them
    const SynthParams& p;
    State state;
    // When set, the sample at which each segment starts, and one past the
    // last for the end of the last segment (left as is if never reached).
    std::uint64_t* starts = nullptr;

    // Samples begin to end (at most blockSize) into block.
    void operator()(std::size_t begin, std::size_t end, ControlBlock& block);
};

// Part `part` of the work on a block that follows from the control path's
// output alone: the vibrato and ring modulator sines of a share of its samples
// and the filter coefficients of a share of its updates.
void finishPart(const SynthParams& p, std::size_t begin, std::size_t end, std::size_t part, ControlBlock& block);

}  // namespace Synth

}  // namespace vantrel
