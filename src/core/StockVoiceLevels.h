#pragma once
// The levels of the stock voices, measured once (Engine::measureLevel) and
// kept here, so that a live rendering in a stock voice needs no calibration
// before its first chunk. A test measures them again: when the synthesiser
// changes, it fails and prints the rows to put in StockVoiceLevels.cpp.
#include <span>
#include <string_view>

#include "SynthParams.h"
#include "VoiceLevel.h"

namespace vantrel {

namespace StockVoiceLevels {

struct Row {
    std::string_view voice;  // a stock voice's name
    Synth::VoiceLevel level;
};

// One row per stock voice.
std::span<const Row> rows();
// The level of the stock voice whose parameters these are, or nothing.
const Synth::VoiceLevel* of(const SynthParams& params);

}  // namespace StockVoiceLevels

}  // namespace vantrel
