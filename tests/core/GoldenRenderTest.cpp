// Renders one sentence in every stock voice, as the render mode does, and
// compares the WAV bytes with the reference files made by an independent
// implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Engine.h"
#include "GoldenFiles.h"
#include "PresetPrinting.h"
#include "Presets.h"
#include "WavWriter.h"

using namespace vantrel;

namespace {

// Joins two little-endian bytes after the 44-byte header into one signed sample: FE FF gives
// 0xFFFE, which is -2. Nothing checks the range, so k must stay below (size - 44) / 2.
std::int16_t sampleAt(const std::vector<std::uint8_t>& wav, std::size_t k) {
    return std::int16_t(wav[44 + 2 * k] | (wav[45 + 2 * k] << 8));
}

class GoldenRender : public ::testing::TestWithParam<Preset> {};

TEST_P(GoldenRender, MatchesReferenceWav) {
    const Preset& preset = GetParam();
    const auto expected = GoldenFiles::wavFor(preset.name);
    // An unreadable reference gives no bytes, so the test stops here and names the file.
    ASSERT_GT(expected.size(), 44u) << GoldenFiles::wavNameFor(preset.name);
    Engine engine;
    engine.setVoice(preset.params);
    const auto rendering =
        engine.render(GoldenFiles::greeting, Engine::TooLong::refuse, {.split = UtteranceBounds::Split::whole});
    const auto actual = WavWriter::encode(rendering.samples);
    // The sizes must agree before anything else, since the header comparison and the sample loop
    // index both buffers by the length of actual.
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_TRUE(std::equal(actual.begin(), actual.begin() + 44, expected.begin()));

    int maxDiff = 0;
    std::size_t differing = 0, first = 0;
    for (std::size_t k = 0; k < (actual.size() - 44) / 2; ++k) {
        const int diff = std::abs(sampleAt(actual, k) - sampleAt(expected, k));
        // The count is still zero only at the first difference, so first keeps that index while
        // later differences just add to the count.
        if (diff && !differing++) first = k;
        maxDiff = std::max(maxDiff, diff);
    }
    EXPECT_EQ(differing, 0u) << "max difference " << maxDiff << ", first at sample " << first;
}

INSTANTIATE_TEST_SUITE_P(StockVoices, GoldenRender, ::testing::ValuesIn(Presets::stock()), [](const auto& info) {
    std::string name = info.param.name;
    // Test names in GoogleTest cannot hold blanks.
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

}  // namespace
