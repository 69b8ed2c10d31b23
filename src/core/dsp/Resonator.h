#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/Constants.h"

namespace vantrel {

namespace Dsp {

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

}  // namespace Dsp

}  // namespace vantrel
