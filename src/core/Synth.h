#pragma once
// The synthesiser: phoneme clauses and a voice to a finished sample buffer.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "G2P.h"
#include "Phonemes.h"
#include "SynthParams.h"

namespace Synth {

constexpr int sampleRate = 44100;

// Longest rendering, in samples (one hour). Anything longer is refused by
// the callers that check plannedLength() and cut short by render() itself.
constexpr std::size_t maxSamples = std::size_t(60) * 60 * sampleRate;

struct Segment {
    double dur = 0;
    Formants f{};
    std::optional<Formants> fEnd;
    double av = 0, ah = 0, af = 0;
    double nf = 0, nb = 0;
    bool buzzMod = false;
    double f0m = 1.0;
    bool fast = false;
};

struct Harmony {
    std::vector<double> ratios;
    std::vector<double> amps;
};

const Harmony& harmony(const std::string& name);  // unknown names give "off"

// Bounds every parameter to values that render a finite, bounded buffer.
// Values inside the window's slider ranges and every stock voice pass unchanged.
SynthParams guarded(const SynthParams& p);

std::vector<Segment> buildSegments(const std::vector<PhonemeClause>& clauses, const SynthParams& p);
// Adds one voice layer to the first n samples of buffer. The work is spread
// over two threads; the samples do not depend on their timing.
void renderLayer(std::span<double> buffer, const std::vector<Segment>& segments,
                 const SynthParams& p, std::size_t n, double ratio, double amp, int layer);

// Adds every layer of the parameters' harmony to buffer, one after another.
void renderLayers(std::span<double> buffer, const std::vector<Segment>& segments, const SynthParams& p);

// Number of samples render() would produce before the length cap.
std::size_t plannedLength(const std::vector<PhonemeClause>& clauses, const SynthParams& p);

std::vector<float> render(const std::vector<PhonemeClause>& clauses, const SynthParams& p);

}  // namespace Synth
