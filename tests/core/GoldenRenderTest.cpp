// Renders one sentence in every stock voice and compares the WAV bytes with
// the reference files made by an independent implementation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Presets.h"
#include "Synth.h"
#include "WavWriter.h"

// Keeps failure messages readable (a preset is named, not dumped as bytes).
void PrintTo(const Preset& preset, std::ostream* out) { *out << preset.name; }

namespace {

// "Greetings, human. I am Vantrel, a completely synthesized voice."
std::vector<PhonemeClause> greetings() {
    const auto clause = [](const std::string& symbols, char end) {
        PhonemeClause c;
        std::istringstream in(symbols);
        for (std::string s; in >> s;) c.phonemes.push_back(s);
        c.end = end;
        return c;
    };
    return {clause("G R IY T IH NG Z", ','), clause("HH Y UW M AX N", '.'),
            clause("AY _ AE M _ V AE N T R EH L", ','),
            clause("AX _ K AA M P AX L IY T L IY _ S IH N TH EH Z AY Z D _ V OY S", '.')};
}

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
    const auto actual = WavWriter::encode(Synth::render(greetings(), preset.params));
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
