#pragma once
// What is done to the whole mix of a rendering's layers: the flanger,
// saturation of the peak-normalised signal with DC removal, the peak limit
// and the fades at both ends. The saturation needs the peak of the whole
// buffer, so the effects run once every layer is in.
#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "Pipeline.h"
#include "RenderControl.h"
#include "SynthParams.h"

namespace Synth {

constexpr double peakLimit = 0.95;

// Passes over the buffer the effects make, as units of work per sample.
std::size_t effectPasses(const SynthParams& p);

// Gets the finished samples a chunk at a time, the chunk starting at offset.
using EffectSink = std::function<void(std::span<const double> chunk, std::size_t offset)>;

// How the sink takes the chunks: one after another in order, or in any order
// from either of two threads at once (the last stage then runs on both cores).
enum class SinkOrder { inOrder, any };

class Effects {
public:
    // Applies the effects in place and hands every sample to sink; false when
    // stopped through control first. peak is the largest magnitude of the
    // samples as they come in.
    bool apply(std::span<double> samples, const SynthParams& p, double peak, RenderControl* control,
               const EffectSink& sink, SinkOrder order);

private:
    static constexpr std::size_t block = 32768;
    using Block = std::array<double, block>;

    // Runs an effect over the samples in two stages, a block at a time:
    // first(k), a function of sample k alone, for every sample, shared by both
    // threads, then second(begin, end, values) on one thread, block by block.
    template <class First, class Second>
    bool inTwoStages(std::size_t n, RenderControl* control, First&& first, Second&& second);

    Pipeline::Ring<Block> m_ring;
};

}  // namespace Synth
