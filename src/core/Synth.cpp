#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ControlPath.h"
#include "Effects.h"
#include "Pipeline.h"
#include "VectorState.h"
#include "Voice.h"

namespace Synth {

namespace {

// One layer on two threads, a block of samples at a time: the control path
// steps through the segments on one, the voice follows a few blocks behind on
// the other, and the sines and filter coefficients in between are shared out
// to whichever thread is free. The first layer writes its samples, later ones
// add theirs. False when stopped through control.
bool renderLayer(Pipeline::Ring<ControlBlock>& blocks, std::span<double> buffer,
                 const std::vector<Segment>& segments, const SynthParams& p, std::size_t n, double ratio, double amp,
                 int index, bool first, RenderControl* control, std::uint64_t* starts, double* peak) {
    // The silence before the first segment is done at once.
    const std::size_t silent = std::min(n, segments.empty() ? n : leadIn);
    if (first) std::fill(buffer.begin(), buffer.begin() + silent, 0.0);
    if (control) control->advance(silent);
    if (segments.empty() || n <= leadIn) return true;
    const auto targets = sourceTargets(segments, p, ratio);
    ControlPath path{segments, targets, p, ControlPath::State(index), starts};
    Voice voice{p, amp, Voice::State(p, ratio, index)};
    const auto blockAt = [n](std::size_t k) {
        const std::size_t begin = leadIn + k * blockSize;
        return std::pair{begin, std::min(n, begin + blockSize)};
    };
    return Pipeline::run<blockParts>(
        blocks, (n - leadIn + blockSize - 1) / blockSize,
        [&](std::size_t k, ControlBlock& block) {
            const auto [begin, end] = blockAt(k);
            path(begin, end, block);
        },
        [&](std::size_t k, ControlBlock& block, std::size_t part) {
            const auto [begin, end] = blockAt(k);
            finishPart(p, begin, end, part, block);
        },
        [&](std::size_t k, const ControlBlock& block) {
            const auto [begin, end] = blockAt(k);
            voice(begin, end, block, buffer.data(), first, peak);
            if (control) control->advance(end - begin);
        },
        control ? &control->cancelled : nullptr);
}

}  // namespace

// Parameters may come from anywhere (a hand-edited preferences store, JSON),
// so any double may be NaN, infinite, zero or negative. NaN takes the field's
// default; every other value is clamped to the table's guard range. Within the
// bounds the fundamental stays positive and below the Nyquist limit, the
// durations and the length stay finite (speed > 0), the saturation never
// divides by zero (drive > 0), the feedback of the flanger stays below 1 and
// the noise low-pass cut-off stays inside the audio band, so every buffer is
// finite and the peak limiter bounds it.
SynthParams guarded(const SynthParams& p) {
    SynthParams g = p;
    for (std::size_t k = 0; k < VoiceParameters::table.size(); ++k) {
        const ParamInfo& info = VoiceParameters::table[k];
        if (!info.numeric) continue;
        double& value = g[Param(k)];
        value = std::isnan(value) ? info.defaultValue : std::clamp(value, info.guard.lo, info.guard.hi);
    }
    return g;
}

void renderLayer(std::span<double> buffer, const std::vector<Segment>& segments, const SynthParams& p,
                 std::size_t n, double ratio, double amp, int index) {
    Pipeline::Ring<ControlBlock> blocks;
    renderLayer(blocks, buffer, segments, p, n, ratio, amp, index, false, nullptr, nullptr, nullptr);
}

void renderLayers(std::span<double> buffer, const std::vector<Segment>& segments, const SynthParams& p) {
    const Harmony& chord = harmony(p.harmony);
    for (std::size_t k = 0; k < chord.ratios.size(); ++k)
        renderLayer(buffer, segments, p, buffer.size(), chord.ratios[k], chord.amps[k], int(k));
}

std::size_t plannedLength(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    return lengthOf(buildSegments(clauses, guarded(p)));
}

std::vector<float> render(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    const SynthParams params = guarded(p);
    const SegmentPlan laidOut = plan(clauses, params);
    std::vector<float> out;
    out.reserve(std::min(lengthOf(laidOut.segments), maxSamples));
    adviseHugePages(out.data(), out.capacity() * sizeof(float));
    std::vector<std::uint64_t> starts;
    Renderer().render(
        laidOut, params, nullptr, starts,
        [&](std::span<const double> chunk, std::size_t) { out.insert(out.end(), chunk.begin(), chunk.end()); },
        Renderer::Memory::release);
    return out;
}

// A one-off rendering gives its memory back however it ends, stopped ones
// included.
bool Renderer::render(const SegmentPlan& plan, const SynthParams& p, RenderControl* control,
                      std::vector<std::uint64_t>& starts, const EffectSink& sink, Memory memory) {
    VectorState::clearUpperHalves();
    const bool done = mix(plan, p, control, starts, sink, memory);
    if (memory == Memory::release) m_buffer.clear();
    return done;
}

// Every layer of the harmony, then the effects.
bool Renderer::mix(const SegmentPlan& plan, const SynthParams& p, RenderControl* control,
                   std::vector<std::uint64_t>& starts, const EffectSink& sink, Memory memory) {
    const std::size_t n = std::min(lengthOf(plan.segments), maxSamples);
    if (memory == Memory::keep) m_buffer.reserve(maxSamples);
    m_buffer.resize(n, control ? &control->cancelled : nullptr);
    const std::span<double> buffer = m_buffer.samples();
    starts.assign(plan.segments.size() + 1, n);
    starts[0] = std::min<std::uint64_t>(leadIn, n);
    if (control && control->stopped()) return false;

    const Harmony& chord = harmony(p.harmony);
    if (control) control->total.store(n * (chord.ratios.size() + effectPasses(p)));
    double peak = 0;  // of the mix, as the last layer finds it
    for (std::size_t k = 0; k < chord.ratios.size(); ++k) {
        const bool last = k + 1 == chord.ratios.size();
        if (!renderLayer(m_blocks, buffer, plan.segments, p, n, chord.ratios[k], chord.amps[k], int(k), k == 0,
                         control, k == 0 ? starts.data() : nullptr, last ? &peak : nullptr))
            return false;
    }
    if (memory == Memory::keep) return m_effects.apply(buffer, p, peak, control, sink, SinkOrder::any);

    // The buffer's pages go back to the system as the samples are finished,
    // for the sink's memory to take them over instead of fresh ones.
    return m_effects.apply(buffer, p, peak, control, [&](std::span<const double> chunk, std::size_t offset) {
        sink(chunk, offset);
        m_buffer.releaseBefore(offset + chunk.size());
    }, SinkOrder::inOrder);
}

}  // namespace Synth
