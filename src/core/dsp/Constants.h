#pragma once
// What every element of the synthesiser's signal chain shares.
#include <numbers>

#include "SampleRate.h"

namespace vantrel {

namespace Dsp {

constexpr double sampleRate = Audio::sampleRate;
constexpr double twoPi = 2 * std::numbers::pi;
constexpr double maxFrequency = 19845;
static_assert(maxFrequency == 0.45 * sampleRate);

}  // namespace Dsp

}  // namespace vantrel
