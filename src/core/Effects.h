#pragma once
// What is done to the whole mix of an exact rendering's layers: the
// flanger, saturation of the peak-normalised signal with DC removal, the peak
// limit and the fades at both ends. The saturation needs the peak of the
// whole buffer, so the effects run once every layer is in; the last two are
// applied to each sample as it is handed out.
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "Pipeline.h"
#include "RenderControl.h"
#include "SampleRate.h"
#include "SynthParams.h"

namespace vantrel {

class WorkerThread;

namespace Synth {

constexpr double peakLimit = 0.95;
// 10 ms linear fades at both ends; the first and last samples become 0.
constexpr std::size_t fadeSamples = Audio::samplesIn(10);

// Passes over the buffer the effects make, as units of work per sample.
std::size_t effectPasses(const SynthParams& p);

// The peak limit and the fades of a rendering of `length` samples.
struct Finish {
    bool limit = false;
    double gain = 1;  // peakLimit over the peak, when above it
    std::size_t length = 0;

    double operator()(double x, std::size_t k) const {
        constexpr double fadeLength = fadeSamples;
        if (limit) x *= gain;
        if (k < fadeSamples) x *= k / fadeLength;
        if (k >= length - std::min(length, fadeSamples)) x *= (length - 1 - k) / fadeLength;
        return x;
    }
};

// What the effects found: the peak the mix was scaled to, and how the samples
// are finished.
struct Applied {
    double mixPeak = 1e-9;
    Finish finish;
};

class Effects {
public:
    // Applies the flanger and the saturation in place; nothing when stopped
    // through control first. mixPeak is the largest magnitude of the samples
    // as they come in.
    std::optional<Applied> apply(std::span<double> samples, const SynthParams& p, double mixPeak,
                                 RenderControl* control, WorkerThread* worker);

private:
    static constexpr std::size_t block = 32768;
    using Block = std::array<double, block>;

    // Runs an effect over the samples in two stages, a block at a time:
    // first(k), a function of sample k alone, for every sample, shared by both
    // threads, then second(begin, end, values) on one thread, block by block.
    template <class First, class Second>
    bool inTwoStages(std::size_t n, RenderControl* control, WorkerThread* worker, First&& first, Second&& second);

    Pipeline::Ring<Block> m_ring;
};

}  // namespace Synth

}  // namespace vantrel
