/*
 * Checks the voice parameters' JSON form and equality, then the stock voice table and the phoneme
 * table that other code looks names up in. Parameters are encoded, decoded and compared with the
 * struct they came from, so the round trips rest on operator==, which has a test of its own.
 * Rejected input must give no value and a message. The two table tests check that a lookup by name
 * agrees with the listed entries, and that entries have the shape their kind calls for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "Phonemes.h"
#include "Presets.h"
#include "SynthParams.h"

using namespace vantrel;

namespace {

// ---- JSON form ----

TEST(SynthParamsJson, EncodesAllFieldsAndRoundTrips) {
    SynthParams p;
    p.pitch = 200.25;
    p.harmony = "banana";  // outside the harmony table, kept as is
    const auto j = nlohmann::json::parse(encodeParams(p));
    // With the 14 names looked up below, this count also rules out an extra key: a new field has
    // to be added to both.
    EXPECT_EQ(j.size(), 14u);
    for (const char* key : {"pitch", "speed", "glide", "vibDepth", "vibRate", "character", "drive", "breath", "ringMod",
                            "ringHz", "flange", "flat", "harmony", "sibilance"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(decodeParams(encodeParams(p)), p);
    EXPECT_EQ(decodeParams(encodeParams(SynthParams{})), SynthParams{});
}

TEST(SynthParamsJson, DecodeRules) {
    // A key that is missing or null keeps its default, and an unknown key is ignored. A value of
    // the wrong type rejects the whole object, even if the fields before it were good, as with
    // pitch 200 followed by a sibilance array.
    struct Case {
        std::string json;
        std::optional<SynthParams> expected;
    };
    SynthParams pitch200;
    pitch200.pitch = 200;
    const std::vector<Case> cases{
        {"{}", SynthParams{}},
        {R"({"pitch": 200, "harmony": null})", pitch200},
        {R"({"pitch": 200.0, "colour": "red"})", pitch200},
        {R"({"pitch": "200"})", std::nullopt},
        {R"({"pitch": true})", std::nullopt},
        {R"({"harmony": 3})", std::nullopt},
        {R"({"pitch": 200, "sibilance": [1]})", std::nullopt},
        {"[]", std::nullopt},
        {"3", std::nullopt},
        {"{\"pitch\": ", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(decodeParams(c.json, &error), c.expected) << c.json;
        // The message is filled exactly when decoding fails, so a caller may go by either.
        EXPECT_EQ(error.empty(), c.expected.has_value()) << c.json;
    }
}

TEST(SynthParamsJson, PresetMaps) {
    SynthParams low;
    low.pitch = 60;
    const PresetMap presets{{"LOW", low}, {"PLAIN", SynthParams{}}};
    EXPECT_EQ(decodePresetMap(encodePresetMap(presets)), presets);
    EXPECT_EQ(decodePresetMap("{}"), PresetMap{});
    std::string error;
    // One bad preset rejects the whole map: "A" is valid, yet nothing is returned, and the message
    // has to contain the name of the one that failed.
    EXPECT_FALSE(decodePresetMap(R"({"A": {}, "B": {"speed": "fast"}})", &error));
    EXPECT_NE(error.find("B"), std::string::npos);
    for (const char* bad : {R"({"A": 1})", "[]", "null", "nonsense"}) EXPECT_FALSE(decodePresetMap(bad)) << bad;
}

TEST(SynthParamsEquality, ComparesEveryFieldNumerically) {
    SynthParams a, b;
    b.sibilance = 0.6;
    EXPECT_NE(a, b);
    // Equality goes by value, not by bytes: -0.0 equals the default 0.0, while a NaN pitch makes
    // the parameters unequal even to themselves.
    a.flat = -0.0;
    EXPECT_EQ(a, SynthParams{});
    a.pitch = std::nan("");
    EXPECT_NE(a, a);
}

// ---- stock voices ----

TEST(Presets, TwelveStockVoicesInOrder) {
    const std::vector<std::string> names{"CLASSIC", "DEEP THOUGHT", "SPRITE",     "MODULATED", "TRANSFORMER", "INVADER",
                                         "ORACLE",  "MICRO",        "HARMONIZER", "CHOIR",     "WHISPER",     "DRONE"};
    // Fatal on a mismatch, since the loop indexes the stock table by the positions of this list.
    ASSERT_EQ(Presets::stock().size(), names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(Presets::stock()[k].name, names[k]);
        // Compares addresses, not values: the lookup has to point into the stock table itself, so
        // that table must stay in one place between calls.
        EXPECT_EQ(Presets::findStock(names[k]), &Presets::stock()[k].params);
    }
    EXPECT_EQ(*Presets::findStock("CLASSIC"), SynthParams{});
    // Names match exactly; neither case nor a trailing blank is forgiven.
    EXPECT_EQ(Presets::findStock("classic"), nullptr);
    EXPECT_EQ(Presets::findStock("DEEP THOUGHT "), nullptr);
}

// ---- phoneme inventory ----

TEST(Phonemes, LookupAndShapeOfTheTable) {
    const auto& table = Phonemes::all();
    EXPECT_EQ(table.size(), 40u);
    for (const char* missing : {"_", "iy", "XX", ""}) EXPECT_EQ(Phonemes::find(missing), nullptr) << missing;
    ASSERT_NE(Phonemes::find("IY"), nullptr);
    EXPECT_EQ(Phonemes::find("IY")->d, 130);

    // The kind of a phoneme decides which optional fields it must carry. A diphthong needs both a
    // start and an end set of formants, a vowel the first only, and a stop a locus in place of
    // formants.
    for (const auto& [symbol, ph] : table) {
        switch (ph.t) {
        case PhonemeType::vowel:
        case PhonemeType::liquid:
        case PhonemeType::nasal:
            EXPECT_TRUE(ph.f && !ph.f2) << symbol;
            break;
        case PhonemeType::diphthong:
            EXPECT_TRUE(ph.f && ph.f2) << symbol;
            break;
        case PhonemeType::stop:
            EXPECT_TRUE(ph.loc && !ph.f) << symbol;
            break;
        case PhonemeType::affricate:
            // Parts are named by symbol, so each must be in the table, and as a stop or a
            // fricative. An affricate therefore never contains another, and expanding one takes a
            // single step.
            for (const auto& part : ph.parts) {
                const Phoneme* p = Phonemes::find(part);
                ASSERT_NE(p, nullptr) << part;
                EXPECT_TRUE(p->t == PhonemeType::stop || p->t == PhonemeType::fricative) << part;
            }
            break;
        case PhonemeType::fricative:
            // Voiced fricatives have formants of their own and voiceless ones have none, so a
            // voiceless one must get them from its surroundings.
            EXPECT_EQ(bool(ph.f), ph.voiced) << symbol;
            break;
        case PhonemeType::aspirate:
            EXPECT_FALSE(ph.f) << symbol;
            break;
        }
    }
}

}  // namespace
