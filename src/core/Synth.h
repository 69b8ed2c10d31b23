#pragma once
// The synthesiser: phoneme clauses and a voice to a finished sample buffer.
// The segment builder lays out the clauses in time, one voice layer per
// entry of the voice's harmony is rendered and added up, and the effects
// finish the mix.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ControlPath.h"
#include "Effects.h"
#include "G2P.h"
#include "Harmony.h"
#include "Pipeline.h"
#include "RenderControl.h"
#include "SampleBuffer.h"
#include "SampleRate.h"
#include "Segments.h"
#include "SynthParams.h"

namespace Synth {

constexpr int sampleRate = Audio::sampleRate;

// Bounds every parameter to values that render a finite, bounded buffer.
// Values inside the window's slider ranges and every stock voice pass unchanged.
SynthParams guarded(const SynthParams& p);

// Adds one voice layer to the first n samples of buffer. The work is spread
// over two threads; the samples do not depend on their timing.
void renderLayer(std::span<double> buffer, const std::vector<Segment>& segments,
                 const SynthParams& p, std::size_t n, double ratio, double amp, int layer);

// Adds every layer of the parameters' harmony to buffer, one after another.
void renderLayers(std::span<double> buffer, const std::vector<Segment>& segments, const SynthParams& p);

// Number of samples render() would produce before the length cap.
std::size_t plannedLength(const std::vector<PhonemeClause>& clauses, const SynthParams& p);

std::vector<float> render(const std::vector<PhonemeClause>& clauses, const SynthParams& p);

// Renders one plan after another into memory it keeps, for callers that
// render again and again (the memory of a long rendering costs more to map
// and clear than to fill) and that may stop a rendering from another thread.
class Renderer {
public:
    // keep: the working memory stays for the next rendering, and the sink
    // takes chunks in any order from both threads; release: the memory goes
    // back to the system as the samples are finished, which the sink takes
    // in order, for one-off renderings.
    enum class Memory { keep, release };

    // Renders the plan (at most maxSamples) with p, which must be guarded, and
    // hands the finished samples to sink in order. starts gets the sample at
    // which each segment starts, and one more for the end of the last, before
    // the sink sees any sample. False when stopped through control, which
    // takes effect within a block of work, from the first on.
    bool render(const SegmentPlan& plan, const SynthParams& p, RenderControl* control,
                std::vector<std::uint64_t>& starts, const EffectSink& sink, Memory memory = Memory::keep);

private:
    bool mix(const SegmentPlan& plan, const SynthParams& p, RenderControl* control, std::vector<std::uint64_t>& starts,
             const EffectSink& sink, Memory memory);

    SampleBuffer m_buffer;
    Pipeline::Ring<ControlBlock> m_blocks;
    Effects m_effects;
};

}  // namespace Synth
