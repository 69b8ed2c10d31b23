/*
 * Processes a finished mix in place, in one or two passes. Each pass goes through inTwoStages,
 * which splits the costly work that needs no history from the filter that must see the samples in
 * order. The flanger pass, when there is one, has to end before saturation starts, because the
 * scale depends on its peak. The limit and fades are only worked out here and returned as a
 * Finish.
 */
#include "Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Dsp.h"
#include "Pipeline.h"
#include "SampleRate.h"

namespace vantrel {

namespace Synth {

namespace {

constexpr std::size_t effectParts = 16;

}  // namespace

template <class First, class Second>
bool Effects::inTwoStages(std::size_t n, RenderControl* control, WorkerThread* worker, First&& first, Second&& second) {
    constexpr std::size_t effectBlock = block;
    constexpr std::size_t partSize = effectBlock / effectParts;
    return Pipeline::run<effectParts>(
        worker, m_ring, (n + effectBlock - 1) / effectBlock, [](std::size_t, Block&) {},
        [&](std::size_t b, Block& block, std::size_t part) {
            // With 40000 samples, the second block holds 7232: parts 0 to 2 take 2048 each, part 3
            // takes 1088 and the others are empty.
            const std::size_t begin = std::min(n, b * effectBlock + part * partSize);
            const std::size_t end = std::min(n, begin + partSize);
            for (std::size_t k = begin; k < end; ++k) block[k - b * effectBlock] = first(k);
        },
        [&](std::size_t b, const Block& block) {
            const std::size_t begin = b * effectBlock;
            const std::size_t end = std::min(n, begin + effectBlock);
            second(begin, end, block.data());
            if (control) control->advance(end - begin);
        },
        control ? &control->cancelled : nullptr);
}

// Must match the number of inTwoStages runs in apply, as each advances control by the sample
// count, or progress would not add up.
std::size_t effectPasses(const SynthParams& p) { return p.flange > 0 ? 2 : 1; }

std::optional<Applied> Effects::apply(std::span<double> samples, const SynthParams& p, double mixPeak,
                                      RenderControl* control, WorkerThread* worker) {
    const std::size_t n = samples.size();
    // The floor keeps the scale below finite for a silent mix.
    double peak = 1e-9;
    if (p.flange > 0) {
        Dsp::Flanger flanger(p.flange);
        const bool done = inTwoStages(n, control, worker, Dsp::Flanger::delayAt,
                                      [&](std::size_t begin, std::size_t end, const double* delays) {
                                          for (std::size_t k = begin; k < end; ++k) {
                                              samples[k] = flanger(samples[k], delays[k - begin]);
                                              peak = std::max(peak, std::abs(samples[k]));
                                          }
                                      });
        if (!done) return std::nullopt;
    } else {
        // Without the flanger the samples are unchanged, so the caller's peak saves a pass over
        // them.
        peak = std::max(peak, mixPeak);
    }

    // Saturation of the peak-normalised signal, then DC removal.
    const double scale = 0.85 / peak;
    // The drive must not be 0, which would make the quotient 0/0. At drive 2 the loudest sample,
    // scaled to 0.85, becomes tanh(1.7) / tanh(2), about 0.97.
    const double norm = std::tanh(p.drive);
    Dsp::DcBlocker dcBlocker;
    double saturatedPeak = 1e-9;
    // The first stage reads samples that the second overwrites. This works because the second
    // writes only to its own block, whose values are already computed.
    const bool saturated = inTwoStages(
        n, control, worker, [&](std::size_t k) { return std::tanh(samples[k] * scale * p.drive) / norm; },
        [&](std::size_t begin, std::size_t end, const double* values) {
            Dsp::DcBlocker dc = dcBlocker;  // locals stay in registers
            double largest = saturatedPeak;
            for (std::size_t k = begin; k < end; ++k) {
                samples[k] = dc(values[k - begin]);
                largest = std::max(largest, std::abs(samples[k]));
            }
            dcBlocker = dc;
            saturatedPeak = largest;
        });
    if (!saturated) return std::nullopt;
    // A saturated peak of 1 gives a gain of 0.95. Below the limit the quotient exceeds 1, but
    // Finish then ignores it, so quiet results are not raised.
    return Applied{peak, {saturatedPeak > peakLimit, peakLimit / saturatedPeak, n}};
}

}  // namespace Synth

}  // namespace vantrel
