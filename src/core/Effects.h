#pragma once
// What is done to the whole mix of a rendering's layers: the flanger,
// saturation of the peak-normalised signal with DC removal, the peak limit
// and the fades at both ends. The saturation needs the peak of the whole
// buffer, so the effects run once every layer is in.
#include <cstddef>
#include <functional>
#include <span>

#include "RenderControl.h"
#include "SynthParams.h"

namespace Synth {

constexpr double peakLimit = 0.95;

// Passes over the buffer the effects make, as units of work per sample.
std::size_t effectPasses(const SynthParams& p);

// Gets the finished samples, a chunk at a time in order, starting at offset.
using EffectSink = std::function<void(std::span<const double> chunk, std::size_t offset)>;

// Applies the effects in place and hands every sample to sink; false when
// stopped through control first.
bool applyEffects(std::span<double> samples, const SynthParams& p, RenderControl* control, const EffectSink& sink);

}  // namespace Synth
