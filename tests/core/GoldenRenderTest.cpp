// Renders one sentence in every stock voice, as the render mode does, and
// compares the WAV bytes with the reference files made by an independent
// implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Engine.h"
#include "PresetPrinting.h"
#include "Presets.h"
#include "WavWriter.h"


namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fileNameFor(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return c == ' ' ? '-' : char(std::tolower(c)); });
    return "greetings-" + name + ".wav";
}

std::int16_t sampleAt(const std::vector<std::uint8_t>& wav, std::size_t k) {
    return std::int16_t(wav[44 + 2 * k] | (wav[45 + 2 * k] << 8));
}

class GoldenRender : public ::testing::TestWithParam<Preset> {};

TEST_P(GoldenRender, MatchesReferenceWav) {
    const Preset& preset = GetParam();
    const auto expected = readFile(std::string(VANTREL_GOLDEN_DIR) + "/" + fileNameFor(preset.name));
    ASSERT_GT(expected.size(), 44u) << fileNameFor(preset.name);
    Engine engine;
    engine.setVoice(preset.params);
    const auto rendering = engine.render("Greetings, human. I am Vantrel, a completely synthesized voice.",
                                         Engine::TooLong::refuse, {.split = UtteranceBounds::Split::whole});
    const auto actual = WavWriter::encode(rendering.samples);
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_TRUE(std::equal(actual.begin(), actual.begin() + 44, expected.begin()));

    int maxDiff = 0;
    std::size_t differing = 0, first = 0;
    for (std::size_t k = 0; k < (actual.size() - 44) / 2; ++k) {
        const int diff = std::abs(sampleAt(actual, k) - sampleAt(expected, k));
        if (diff && !differing++) first = k;
        maxDiff = std::max(maxDiff, diff);
    }
    EXPECT_EQ(differing, 0u) << "max difference " << maxDiff << ", first at sample " << first;
}

INSTANTIATE_TEST_SUITE_P(StockVoices, GoldenRender, ::testing::ValuesIn(Presets::stock()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
