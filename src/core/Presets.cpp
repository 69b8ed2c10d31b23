#include "Presets.h"

#include "Unicode.h"

namespace Presets {

const std::vector<Preset>& stock() {
    static const std::vector<Preset> presets{
        {"CLASSIC", SynthParams{110, 1.0, 0.05, 0.02, 5.5, 1.0, 1.5, 0, 0, 40, 0, 0, "off", 0.5}},
        {"DEEP THOUGHT", SynthParams{72, 0.85, 0.08, 0.02, 5.5, 0.82, 2.0, 0, 0, 40, 0, 0, "off", 0.5}},
        {"SPRITE", SynthParams{235, 1.2, 0.03, 0.04, 5.5, 1.28, 1.5, 0, 0, 40, 0, 0, "off", 0.5}},
        {"MODULATED", SynthParams{130, 1.0, 0.02, 0.1, 26, 1.0, 5.0, 0, 0, 40, 0, 0, "off", 0.5}},
        {"TRANSFORMER", SynthParams{92, 0.95, 0.03, 0, 5.5, 0.95, 3.5, 0, 0.8, 38, 0.7, 0.75, "off", 0.5}},
        {"INVADER", SynthParams{115, 1.05, 0.015, 0, 5.5, 1.05, 5.0, 0, 0.95, 22, 0.15, 0.55, "off", 0.5}},
        {"ORACLE", SynthParams{82, 0.82, 0.12, 0.015, 4.5, 0.92, 1.1, 0.25, 0, 40, 0, 0.35, "off", 0.5}},
        {"MICRO", SynthParams{300, 1.3, 0.02, 0.05, 8.0, 1.35, 2.0, 0, 0.3, 90, 0, 0, "off", 0.5}},
        {"HARMONIZER", SynthParams{100, 0.92, 0.05, 0.01, 5.5, 1.0, 2.5, 0, 0.25, 45, 0.5, 0, "minor", 0.5}},
        {"CHOIR", SynthParams{110, 0.8, 0.1, 0.03, 5.0, 1.0, 1.3, 0.15, 0, 40, 0.3, 0, "major", 0.5}},
        {"WHISPER", SynthParams{110, 0.9, 0.07, 0.02, 5.5, 1.0, 1.2, 1.0, 0, 40, 0, 0, "off", 0.5}},
        {"DRONE", SynthParams{65, 0.7, 0.22, 0.03, 4.0, 0.9, 3.0, 0, 0, 40, 0, 0, "off", 0.5}},
    };
    return presets;
}

const SynthParams* findStock(const std::string& exactName) {
    for (const auto& preset : stock())
        if (preset.name == exactName) return &preset.params;
    return nullptr;
}

const SynthParams* findStockAnyCase(std::string_view typed) { return findStock(Unicode::toUpper(typed)); }

std::string unknownPresetLine(std::string_view typed) {
    std::string line = "unknown preset " + Unicode::toUpper(typed) + "; available: ";
    for (const auto& preset : stock()) {
        if (&preset != &stock().front()) line += ", ";
        line += preset.name;
    }
    return line;
}

}  // namespace Presets
