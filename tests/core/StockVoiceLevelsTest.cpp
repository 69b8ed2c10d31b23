// The stored levels of the stock voices are what measuring them gives today.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Engine.h"
#include "Presets.h"
#include "StockVoiceLevels.h"

using namespace vantrel;

namespace {

// "%a" prints a double as an exact hexadecimal literal, 0.5 for example as 0x1p-1. A printed row
// pasted into the table therefore compiles back to the same bits, which the exact comparison below
// depends on.
std::string number(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// A row as StockVoiceLevels.cpp holds it.
std::string row(const std::string& voice, const Synth::VoiceLevel& level) {
    std::string out = "    {\"" + voice + "\", {{";
    for (std::size_t k = 0; k < level.seconds.size(); ++k) out += (k ? ", " : "") + number(level.seconds[k]);
    out += "}, {";
    for (std::size_t k = 0; k < level.peaks.size(); ++k) out += (k ? ", " : "") + number(level.peaks[k]);
    return out + "}, " + number(level.growth) + ", " + number(level.limitGain) + "}},\n";
}

// Exact comparison without tolerance: the last bit of one peak is enough to make two levels
// differ, and a NaN in either makes them unequal.
bool operator==(const Synth::VoiceLevel& a, const Synth::VoiceLevel& b) {
    return a.seconds == b.seconds && a.peaks == b.peaks && a.growth == b.growth && a.limitGain == b.limitGain;
}

}  // namespace

TEST(StockVoiceLevels, AreWhatMeasuringTheVoicesGives) {
    Engine engine;
    std::string measured;
    // The loop below walks the presets only, so a stored row without a preset would show up in
    // this count alone.
    bool same = StockVoiceLevels::rows().size() == Presets::stock().size();
    for (const Preset& preset : Presets::stock()) {
        const auto level = engine.measureLevel(preset.params);
        ASSERT_TRUE(level);
        measured += row(preset.name, *level);
        const Synth::VoiceLevel* stored = StockVoiceLevels::of(preset.params);
        // A mismatch does not leave the loop, so the failure message holds the rows of all voices,
        // ready to replace the table.
        same = same && stored && *stored == *level;
    }
    EXPECT_TRUE(same) << "the synthesiser has changed; the rows of StockVoiceLevels.cpp are now:\n" << measured;
}
