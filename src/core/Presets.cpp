/*
 * Keeps the built-in voices in one fixed list and finds them by name. Both lookups end in a linear
 * search of stock(), and findStockAnyCase() only puts the typed name in upper case first. The
 * pointers they return lead into that list, which lives as long as the program and must not be
 * freed.
 */
#include "Presets.h"

#include "Unicode.h"

namespace vantrel {

namespace Presets {

// The order of the list is the order in which unknownPresetLine() shows the names. A new name has
// to be in upper case, or findStockAnyCase() can never match it. CLASSIC changes nothing and so is
// the default voice itself.
const std::vector<Preset>& stock() {
    // Each voice names only what it changes from the default voice.
    // clang-format off
    static const std::vector<Preset> presets{
        {"CLASSIC", {}},
        {"DEEP THOUGHT", {.pitch = 72, .speed = 0.85, .glide = 0.08, .character = 0.82, .drive = 2.0}},
        {"SPRITE", {.pitch = 235, .speed = 1.2, .glide = 0.03, .vibDepth = 0.04, .character = 1.28}},
        {"MODULATED", {.pitch = 130, .glide = 0.02, .vibDepth = 0.1, .vibRate = 26, .drive = 5.0}},
        {"TRANSFORMER",
         {.pitch = 92, .speed = 0.95, .glide = 0.03, .vibDepth = 0, .character = 0.95, .drive = 3.5,
          .ringMod = 0.8, .ringHz = 38, .flange = 0.7, .flat = 0.75}},
        {"INVADER",
         {.pitch = 115, .speed = 1.05, .glide = 0.015, .vibDepth = 0, .character = 1.05, .drive = 5.0,
          .ringMod = 0.95, .ringHz = 22, .flange = 0.15, .flat = 0.55}},
        {"ORACLE",
         {.pitch = 82, .speed = 0.82, .glide = 0.12, .vibDepth = 0.015, .vibRate = 4.5, .character = 0.92,
          .drive = 1.1, .breath = 0.25, .flat = 0.35}},
        {"MICRO",
         {.pitch = 300, .speed = 1.3, .glide = 0.02, .vibDepth = 0.05, .vibRate = 8.0, .character = 1.35,
          .drive = 2.0, .ringMod = 0.3, .ringHz = 90}},
        {"HARMONIZER",
         {.pitch = 100, .speed = 0.92, .vibDepth = 0.01, .drive = 2.5, .ringMod = 0.25, .ringHz = 45,
          .flange = 0.5, .harmony = "minor"}},
        {"CHOIR",
         {.speed = 0.8, .glide = 0.1, .vibDepth = 0.03, .vibRate = 5.0, .drive = 1.3, .breath = 0.15,
          .flange = 0.3, .harmony = "major"}},
        {"WHISPER", {.speed = 0.9, .glide = 0.07, .drive = 1.2, .breath = 1.0}},
        {"DRONE", {.pitch = 65, .speed = 0.7, .glide = 0.22, .vibDepth = 0.03, .vibRate = 4.0, .character = 0.9,
                   .drive = 3.0}},
    };
    // clang-format on
    return presets;
}

const SynthParams* findStock(const std::string& exactName) {
    for (const auto& preset : stock())
        if (preset.name == exactName) return &preset.params;
    // No match gives nullptr, so callers must test before using the result.
    return nullptr;
}

const SynthParams* findStockAnyCase(std::string_view typed) { return findStock(Unicode::toUpper(typed)); }

// For "foo" the line starts "unknown preset FOO; available: CLASSIC, DEEP THOUGHT" and has no line
// break at its end. The comma is left out before the first name by comparing addresses, which
// works because stock() returns the same vector every time.
std::string unknownPresetLine(std::string_view typed) {
    std::string line = "unknown preset " + Unicode::toUpper(typed) + "; available: ";
    for (const auto& preset : stock()) {
        if (&preset != &stock().front()) line += ", ";
        line += preset.name;
    }
    return line;
}

}  // namespace Presets

}  // namespace vantrel
