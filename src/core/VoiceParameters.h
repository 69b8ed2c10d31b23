#pragma once
// The fourteen voice parameters described once: the field of SynthParams
// each one is, its JSON key, the range the renderer keeps a value in, the
// window's slider range, label, value format and what it changes. Everything that lists the
// parameters reads this table; the defaults are SynthParams' own.
#include <array>
#include <cstddef>
#include <string_view>

#include "SynthParams.h"

namespace vantrel {

struct Range {
    double lo, hi;
};

struct ParamInfo {
    std::string_view key;  // JSON key, also the field's name
    // The field; none for harmony, a name from the harmony table.
    double SynthParams::*field = nullptr;
    // Any value is clamped into this range before rendering, and NaN takes the
    // default. It holds every slider range and every stock voice, and keeps
    // every rendering finite and bounded.
    Range guard{0, 0};
    Range slider{0, 0};            // the window's slider
    std::string_view label;        // the window's label
    std::string_view format;       // the window's value text: printf-style, one %.Nf
    std::string_view description;  // what it changes in the voice, in a sentence
};

namespace VoiceParameters {

// clang-format off
inline constexpr std::array<ParamInfo, 14> table{{
    {"pitch", &SynthParams::pitch, {20, 2000}, {55, 330}, "PITCH", "%.0fHZ",
     "The base pitch of the voice."},
    {"speed", &SynthParams::speed, {0.1, 10}, {0.5, 2}, "SPEED", "%.2fX",
     "Speaking rate: sounds get shorter as it rises; pauses stay as they are."},
    {"glide", &SynthParams::glide, {0, 10}, {0.01, 0.25}, "GLIDE", "%.3fS",
     "How smoothly pitch and vowel colour slide from one sound to the next."},
    {"vibDepth", &SynthParams::vibDepth, {0, 0.5}, {0, 0.12}, "VIBRATO", "%.3f",
     "Depth of the pitch wobble, as a fraction of the pitch."},
    {"vibRate", &SynthParams::vibRate, {0, 100}, {2, 30}, "VIB RATE", "%.1fHZ",
     "Speed of the pitch wobble; fast rates buzz and warble."},
    {"character", &SynthParams::character, {0.25, 4}, {0.7, 1.4}, "CHARACTER", "%.2f",
     "Size of the head: below 1 larger and darker, above 1 smaller and brighter."},
    {"drive", &SynthParams::drive, {0.1, 20}, {1, 6}, "DRIVE", "%.1f",
     "Saturation of the output: higher is denser and harsher."},
    {"breath", &SynthParams::breath, {0, 1}, {0, 1}, "BREATH", "%.2f",
     "From voiced to breathy; at 1 the voice whispers."},
    {"ringMod", &SynthParams::ringMod, {0, 1}, {0, 1}, "RING MOD", "%.2f",
     "Depth of the metallic ring modulation; 0 switches it off."},
    {"ringHz", &SynthParams::ringHz, {0, 1000}, {15, 100}, "RING HZ", "%.0fHZ",
     "Frequency of the ring modulator."},
    {"flange", &SynthParams::flange, {0, 1}, {0, 1}, "FLANGE", "%.2f",
     "A sweeping comb filter over the sound; 0 switches it off."},
    {"flat", &SynthParams::flat, {0, 1}, {0, 1}, "MONOTONE", "%.2f",
     "Flattens the intonation; at 1 every syllable has the same pitch."},
    {"harmony", nullptr, {0, 0}, {0, 0}, "HARMONY", "",
     "Speaks with several voices at once."},
    {"sibilance", &SynthParams::sibilance, {0, 1}, {0, 1}, "SIBILANCE", "%.2f",
     "Loudness and brightness of hissing sounds such as s, sh and z."},
}};
// clang-format on

// Each numeric field in one row, and none left out: a row added for a new
// field, or a field named twice, fails here.
constexpr bool everyFieldOnce() {
    std::size_t numeric = 0;
    for (std::size_t a = 0; a < table.size(); ++a) {
        if (!table[a].field) continue;
        ++numeric;
        for (std::size_t b = a + 1; b < table.size(); ++b)
            if (table[a].field == table[b].field) return false;
    }
    return numeric * sizeof(double) + sizeof(std::string) == sizeof(SynthParams);
}
static_assert(everyFieldOnce(), "every numeric field of SynthParams has exactly one row");

}  // namespace VoiceParameters

}  // namespace vantrel
