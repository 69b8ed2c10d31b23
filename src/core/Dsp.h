#pragma once
// Small signal-processing building blocks of the synthesiser, each a struct
// with its state and an operator() called once per sample. All arithmetic is
// double precision and evaluated in the order written, so that renders are
// reproducible to the bit.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>

#include "SampleRate.h"

namespace Dsp {

constexpr double sampleRate = Audio::sampleRate;
constexpr double twoPi = 2 * std::numbers::pi;
constexpr double maxFrequency = 19845;
static_assert(maxFrequency == 0.45 * sampleRate);

// 32-bit xorshift with shifts (13, 17, 5), after G. Marsaglia, "Xorshift
// RNGs", Journal of Statistical Software 8(14), 2003; uniform in [0, 1).
struct Xorshift32 {
    std::uint32_t x;

    double operator()() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x / 4294967296.0;
    }
};

// One-pole smoother, y += (target - y) * coef: the exponential moving average.
// For a time constant tau the coefficient is 1 - e^(-1 / (tau * fs)).
struct OnePole {
    double y = 0;

    double operator()(double target, double coef) {
        y += (target - y) * coef;
        return y;
    }
};

// Phase in cycles, wrapped once per step into [0, 1).
struct Phasor {
    double phase = 0;

    double operator()(double increment) {
        phase += increment;
        if (phase >= 1) phase -= 1;
        return phase;
    }
};

struct Coefficients {
    double a = 0, b = 0, c = 0;
};

// Coefficients of a two-pole resonator with unity gain at DC, as in the
// digital resonators of D. H. Klatt, "Software for a cascade/parallel formant
// synthesizer", JASA 67(3), 1980: pole radius r = e^(-pi bw / fs), b = 2 r
// cos(2 pi f / fs), c = -r^2, a = 1 - b - c. Retuning to an unchanged centre or
// bandwidth reuses the cached cosine or pole radius, which gives the same
// coefficients without the library calls.
struct ResonatorTuner {
    double centre = std::numeric_limits<double>::quiet_NaN();
    double bandwidth = std::numeric_limits<double>::quiet_NaN();
    double r = 0, cosine = 0;

    Coefficients operator()(double newCentre, double newBandwidth) {
        if (newBandwidth != bandwidth) {
            bandwidth = newBandwidth;
            r = std::exp(-std::numbers::pi * bandwidth / sampleRate);
        }
        if (newCentre != centre) {
            centre = newCentre;
            cosine = std::cos(twoPi * std::min(maxFrequency, centre) / sampleRate);
        }
        const double b = 2 * r * cosine;
        const double c = -(r * r);
        return {1 - b - c, b, c};
    }
};

// Two-pole resonator; its coefficients stay 0 until first set.
struct Resonator {
    Coefficients k;
    double y1 = 0, y2 = 0;

    double operator()(double x) {
        const double y = k.a * x + k.b * y1 + k.c * y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Second-order Butterworth low-pass: the low-pass biquad of R. Bristow-Johnson's
// "Cookbook formulae for audio EQ biquad filter coefficients", Q = 1/sqrt 2.
struct LowPass {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    explicit LowPass(double cutoff) {
        const double w = twoPi * cutoff / sampleRate;
        const double cosW = std::cos(w);
        const double a = std::sin(w) / std::sqrt(2.0);
        const double a0 = 1 + a;
        b0 = (1 - cosW) / 2 / a0;
        b1 = (1 - cosW) / a0;
        b2 = b0;
        a1 = 2 * cosW / a0;
        a2 = (1 - a) / a0;
    }

    double operator()(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Slow random pitch wander: a target within +-2 % held for 0.15 s to 0.35 s,
// followed very slowly. Draws from the layer's generator when a hold ends.
struct Jitter {
    OnePole value;
    double target = 0;
    int countdown = 0;

    // Draws the next target when the hold ends; call before the sample's noise draw.
    void step(Xorshift32& rng) {
        if (--countdown > 0) return;
        target = (2 * rng() - 1) * 0.02;
        countdown = int((std::abs(2 * rng() - 1) * 0.2 + 0.15) * sampleRate);
    }

    double operator()() { return value(target, 0.00005); }
};

// DC blocker y[n] = x[n] - x[n-1] + R y[n-1] with R = 0.995 (J. O. Smith,
// "Introduction to Digital Filters", the DC blocker).
struct DcBlocker {
    double x1 = 0, y1 = 0;

    double operator()(double x) {
        y1 = 0.995 * y1 + x - x1;
        x1 = x;
        return y1;
    }
};

// Flanger with feedback: a 0.5 ms to 4.5 ms delay swept at 0.35 Hz, read
// with linear interpolation from a line of 9 ms.
struct Flanger {
    static constexpr int length = 396;
    static_assert(length == int(0.009 * sampleRate));
    static constexpr double sweep = 2.199114857512855;  // 2 pi * 0.35 Hz

    double amount;
    std::array<double, length> line{};
    int write = 0;

    explicit Flanger(double amount) : amount(amount) {}

    // The delay at sample k, in samples; it depends on time alone.
    static double delayAt(std::size_t k) {
        return (0.002 * std::sin((k / sampleRate) * sweep) + 0.0025) * sampleRate;
    }

    double operator()(double dry, double delay) {
        double p = write - delay;
        while (p < 0) p += length;
        const int q = int(p);
        const double frac = p - q;
        const double delayed = frac * line[(q + 1) % length] + (1 - frac) * line[q % length];
        line[write] = delayed * 0.45 * amount + dry;
        write = (write + 1) % length;
        return dry + amount * delayed;
    }
};

// Look-ahead peak limiter: the signal comes out `ahead` samples late, and
// its gain ramps down linearly over those samples to meet each sample that
// would pass the limit, so that none does and the gain never jumps; after
// the peak it recovers with a one-pole release. The usual design of a
// brick-wall limiter with look-ahead (e.g. U. Zoelzer, "DAFX: Digital Audio
// Effects", 2nd ed., section 4.2.2, limiter), with a linear attack ramp.
struct PeakLimiter {
    static constexpr int ahead = 88;  // 2 ms
    static_assert(ahead == int(0.002 * sampleRate));
    static constexpr double release = 1 - Audio::exp(-1 / (0.02 * sampleRate));  // a 20 ms recovery

    double limit;
    std::array<double, ahead> line{};  // the samples not yet out
    int write = 0;
    // Samples still in the line that must come out at `gain` at most, by age.
    struct Peak {
        int age;  // samples until it comes out
        double gain;
    };
    std::array<Peak, ahead> peaks{};
    int first = 0, count = 0;
    double envelope = 1;

    explicit PeakLimiter(double limit) : limit(limit) {}

    double operator()(double x) {
        const double delayed = line[write];
        line[write] = x;
        write = write + 1 == ahead ? 0 : write + 1;
        // Every waiting peak is a sample closer; the one coming out now leaves.
        double target = 1;
        for (int k = 0; k < count; ++k) {
            Peak& peak = peaks[(first + k) % ahead];
            --peak.age;
            target = std::min(target, peak.gain + (1 - peak.gain) * peak.age / ahead);
        }
        if (count > 0 && peaks[first].age == 0) {
            first = (first + 1) % ahead;
            --count;
        }
        if (const double magnitude = std::abs(x); magnitude > limit) {
            peaks[(first + count) % ahead] = {ahead, limit / magnitude};
            ++count;
        }
        envelope = target < envelope ? target : envelope + (target - envelope) * release;
        return std::clamp(delayed * envelope, -limit, limit);
    }
};

}  // namespace Dsp
