// Voices by name: stock voices first, then saved ones, read only when needed.
#include <gtest/gtest.h>

#include "Presets.h"
#include "VoiceCatalog.h"

using namespace vantrel;

namespace {

// Looks voices up by name in a catalog whose saved voices come from a callback, and counts the
// callback's runs to show when the store is read. A stock name is answered without it, the first
// other name triggers it, and later hits, misses and the full list reuse that one result.
TEST(VoiceCatalog, StockVoicesFirstThenSavedOnesInAnyCase) {
    SynthParams mine;
    mine.pitch = 200;
    SynthParams shadow;
    shadow.pitch = 90;
    int reads = 0;
    VoiceCatalog catalog([&] {
        ++reads;
        PreferencesStore::Result saved;
        saved.entries.customPresets = {{"MINE", mine}, {"CLASSIC", shadow}, {"Ünïcode", mine}};
        return saved;
    });

    EXPECT_EQ(catalog.find("deep thought"), Presets::stock()[1].params);
    EXPECT_EQ(reads, 0) << "a stock voice never reads the store";

    EXPECT_EQ(catalog.find("mine"), mine);
    EXPECT_EQ(catalog.find("ÜNÏCODE"), mine) << "full Unicode case mapping";
    EXPECT_EQ(catalog.find("classic"), Presets::stock()[0].params) << "the stock name chooses the stock voice";
    EXPECT_FALSE(catalog.find("nobody"));
    EXPECT_FALSE(catalog.find(" mine")) << "no trimming, as with --preset";
    EXPECT_EQ(reads, 1) << "read once";
    EXPECT_EQ(catalog.problem(), "");

    const auto& voices = catalog.voices();
    // Twelve stock voices plus three saved entries, less the one whose name a stock voice already
    // has, make 14, so the first saved voice sits at index 12.
    ASSERT_EQ(voices.size(), 14u) << "the saved CLASSIC is left out";
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(voices[k].name, Presets::stock()[k].name);
    EXPECT_EQ(voices[12].name, "MINE");
    EXPECT_TRUE(voices[12].saved);
    EXPECT_FALSE(voices[0].saved);
}

TEST(VoiceCatalog, AStoreThatCannotBeReadLeavesTheStockVoicesAndSaysWhy) {
    // No entries and a problem text stand for a failed read.
    VoiceCatalog catalog([] { return PreferencesStore::Result{{}, "cannot read it"}; });
    EXPECT_EQ(catalog.voices().size(), Presets::stock().size());
    EXPECT_FALSE(catalog.find("MINE"));
    EXPECT_EQ(catalog.problem(), "cannot read it");
}

}  // namespace
