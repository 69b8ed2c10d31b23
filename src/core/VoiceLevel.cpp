#include "VoiceLevel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "SampleRate.h"
#include "Segments.h"

namespace vantrel {

namespace Synth {

// The mix after the lead-in in 2^(scales-1) blocks; the peak over each run of
// 1, 2, 4... blocks, the median of them at each length. Beyond the whole the
// peak goes on growing as it grew over the last two doublings, which is more
// than a long text shows: measured over texts of up to half an hour in every
// stock voice, the peak grows by at most 5 % a doubling where layers or a
// flanger beat against each other, and by at most 2 % elsewhere.
VoiceLevel VoiceLevel::measure(const double* mix, std::size_t n, double flangerPeak, const SynthParams& p,
                               std::size_t layers, double limitGain) {
    constexpr std::size_t blocks = std::size_t(1) << (scales - 1);
    VoiceLevel level;
    level.limitGain = limitGain;
    const std::size_t size = n > leadIn ? (n - leadIn) / blocks : 0;
    if (size == 0) {
        level.peaks.fill(flangerPeak);
        level.seconds.fill(double(n) / Audio::sampleRate);
        return level;
    }
    std::vector<double> peaks(blocks);
    double whole = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (std::size_t k = leadIn + b * size; k < leadIn + (b + 1) * size; ++k)
            peaks[b] = std::max(peaks[b], std::abs(mix[k]));
        whole = std::max(whole, peaks[b]);
    }
    // The flanger changes the peaks; they are scaled as it scales the largest.
    const double flanged = whole > 0 ? flangerPeak / whole : 1;
    for (std::size_t s = 0, run = 1; s < scales; ++s, run *= 2) {
        std::vector<double> runs;
        for (std::size_t b = 0; b + run <= blocks; ++b)
            runs.push_back(
                *std::max_element(peaks.begin() + std::ptrdiff_t(b), peaks.begin() + std::ptrdiff_t(b + run)));
        std::nth_element(runs.begin(), runs.begin() + std::ptrdiff_t(runs.size() / 2), runs.end());
        level.peaks[s] = runs[runs.size() / 2] * flanged;
        level.seconds[s] = double(run * size) / Audio::sampleRate;
    }
    const double mostGrowth = layers > 1 || p.flange > 0 ? 1.05 : 1.02;
    const double quarter = level.peaks[scales - 3];
    level.growth = quarter > 0 ? std::clamp(std::sqrt(level.peaks[scales - 1] / quarter), 1.0, mostGrowth) : 1.0;
    return level;
}

double VoiceLevel::peakFor(double stretchSeconds) const {
    if (stretchSeconds <= 0) return 0;
    if (stretchSeconds <= seconds[0]) return peaks[0];
    const double last = seconds[scales - 1];
    if (stretchSeconds >= last) return peaks[scales - 1] * std::pow(growth, std::log2(stretchSeconds / last));
    std::size_t s = 1;
    while (seconds[s] < stretchSeconds) ++s;
    const double t = std::log2(stretchSeconds / seconds[s - 1]) / std::log2(seconds[s] / seconds[s - 1]);
    return peaks[s - 1] + (peaks[s] - peaks[s - 1]) * t;
}

}  // namespace Synth

}  // namespace vantrel
