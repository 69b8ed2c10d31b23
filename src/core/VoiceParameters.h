#pragma once
// The fourteen voice parameters described once: JSON key, default, the range
// the renderer keeps a value in, the window's slider range, label and value
// format. Everything that lists the parameters reads this table.
#include <array>
#include <cstddef>
#include <string_view>

struct Range {
    double lo, hi;
};

// In the order of the fields of SynthParams.
enum class Param : std::size_t {
    pitch, speed, glide, vibDepth, vibRate, character, drive,
    breath, ringMod, ringHz, flange, flat, harmony, sibilance,
};

struct ParamInfo {
    std::string_view key;    // JSON key, also the field's name
    bool numeric = true;     // false only for harmony, a name from the harmony table
    double defaultValue = 0;
    // Any value is clamped into this range before rendering, and NaN takes the
    // default. It holds every slider range and every stock voice, and keeps
    // every rendering finite and bounded.
    Range guard{0, 0};
    Range slider{0, 0};      // the window's slider
    std::string_view label;  // the window's label
    std::string_view format; // the window's value text: printf-style, one %.Nf
};

namespace VoiceParameters {

inline constexpr std::string_view defaultHarmony = "off";

inline constexpr std::array<ParamInfo, 14> table{{
    {"pitch", true, 110, {20, 2000}, {55, 330}, "PITCH", "%.0fHZ"},
    {"speed", true, 1.0, {0.1, 10}, {0.5, 2}, "SPEED", "%.2fX"},
    {"glide", true, 0.05, {0, 10}, {0.01, 0.25}, "GLIDE", "%.3fS"},
    {"vibDepth", true, 0.02, {0, 0.5}, {0, 0.12}, "VIBRATO", "%.3f"},
    {"vibRate", true, 5.5, {0, 100}, {2, 30}, "VIB RATE", "%.1fHZ"},
    {"character", true, 1.0, {0.25, 4}, {0.7, 1.4}, "CHARACTER", "%.2f"},
    {"drive", true, 1.5, {0.1, 20}, {1, 6}, "DRIVE", "%.1f"},
    {"breath", true, 0, {0, 1}, {0, 1}, "BREATH", "%.2f"},
    {"ringMod", true, 0, {0, 1}, {0, 1}, "RING MOD", "%.2f"},
    {"ringHz", true, 40, {0, 1000}, {15, 100}, "RING HZ", "%.0fHZ"},
    {"flange", true, 0, {0, 1}, {0, 1}, "FLANGE", "%.2f"},
    {"flat", true, 0, {0, 1}, {0, 1}, "MONOTONE", "%.2f"},
    {"harmony", false, 0, {0, 0}, {0, 0}, "HARMONY", ""},
    {"sibilance", true, 0.5, {0, 1}, {0, 1}, "SIBILANCE", "%.2f"},
}};

constexpr const ParamInfo& info(Param p) { return table[static_cast<std::size_t>(p)]; }
constexpr double defaultOf(Param p) { return info(p).defaultValue; }

}  // namespace VoiceParameters
