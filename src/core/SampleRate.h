#pragma once
// The one sample rate of every buffer, file and stream: 44.1 kHz mono.
// Constants derived from it sit beside their users, each checked against the
// rate at compile time.
#include <cstddef>

namespace vantrel {

namespace Audio {

inline constexpr int sampleRate = 44100;

// Samples in a duration given in milliseconds.
constexpr std::size_t samplesIn(int milliseconds) { return std::size_t(sampleRate) * milliseconds / 1000; }

// e^x for the small constants derived from the rate: std::exp is not constexpr.
// The series is summed in extended precision, then rounded once.
consteval double exp(double x) {
    long double term = 1, sum = 0;
    for (int k = 0; k < 40; ++k) {
        sum += term;
        term *= static_cast<long double>(x) / (k + 1);
    }
    return static_cast<double>(sum);
}

}  // namespace Audio

}  // namespace vantrel
