#include "Effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Dsp.h"
#include "Pipeline.h"
#include "SampleRate.h"

namespace Synth {

namespace {

constexpr std::size_t fadeSamples = Audio::samplesIn(10);
constexpr double fadeLength = fadeSamples;
constexpr std::size_t effectParts = 16;
constexpr std::size_t sinkChunk = std::size_t(1) << 18;      // 2 MiB of doubles
constexpr std::size_t anyOrderChunk = std::size_t(1) << 15;  // shared out finer between the threads

}  // namespace

template <class First, class Second>
bool Effects::inTwoStages(std::size_t n, RenderControl* control, First&& first, Second&& second) {
    constexpr std::size_t effectBlock = block;
    constexpr std::size_t partSize = effectBlock / effectParts;
    return Pipeline::run<effectParts>(
        m_ring, (n + effectBlock - 1) / effectBlock, [](std::size_t, Block&) {},
        [&](std::size_t b, Block& block, std::size_t part) {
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

std::size_t effectPasses(const SynthParams& p) { return p.flange > 0 ? 3 : 2; }

bool Effects::apply(std::span<double> samples, const SynthParams& p, double mixPeak, RenderControl* control,
                    const EffectSink& sink, SinkOrder order) {
    const std::size_t n = samples.size();
    double peak = 1e-9;
    if (p.flange > 0) {
        Dsp::Flanger flanger(p.flange);
        const bool done =
            inTwoStages(n, control, Dsp::Flanger::delayAt, [&](std::size_t begin, std::size_t end, const double* delays) {
                for (std::size_t k = begin; k < end; ++k) {
                    samples[k] = flanger(samples[k], delays[k - begin]);
                    peak = std::max(peak, std::abs(samples[k]));
                }
            });
        if (!done) return false;
    } else {
        peak = std::max(peak, mixPeak);
    }

    // Saturation of the peak-normalised signal, then DC removal.
    const double scale = 0.85 / peak;
    const double norm = std::tanh(p.drive);
    Dsp::DcBlocker dcBlocker;
    double saturatedPeak = 1e-9;
    const bool saturated =
        inTwoStages(n, control, [&](std::size_t k) { return std::tanh(samples[k] * scale * p.drive) / norm; },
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
    if (!saturated) return false;

    // Limit and fade a chunk, then hand it on.
    const bool limit = saturatedPeak > peakLimit;
    const double gain = peakLimit / saturatedPeak;
    const std::size_t chunk = order == SinkOrder::inOrder ? sinkChunk : anyOrderChunk;
    const auto finish = [&](std::size_t c) {
        const std::size_t begin = c * chunk;
        const std::size_t end = std::min(n, begin + chunk);
        if (limit)
            for (std::size_t k = begin; k < end; ++k) samples[k] *= gain;
        for (std::size_t k = begin; k < std::min(end, fadeSamples); ++k) samples[k] *= k / fadeLength;
        for (std::size_t k = std::max(begin, n - std::min(n, fadeSamples)); k < end; ++k)
            samples[k] *= (n - 1 - k) / fadeLength;
        sink(samples.subspan(begin, end - begin), begin);
        if (control) control->advance(end - begin);
    };
    const std::size_t chunks = (n + chunk - 1) / chunk;
    if (order == SinkOrder::any) {
        Pipeline::forEach(chunks, finish);
        return !(control && control->stopped());
    }
    for (std::size_t c = 0; c < chunks; ++c) {
        if (control && control->stopped()) return false;
        finish(c);
    }
    return true;
}

}  // namespace Synth
