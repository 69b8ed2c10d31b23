// Letter-to-sound: rules, lexicon, spelling, clause assembly, and the
// reference transcriptions made by an independent implementation.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "G2P.h"
#include "G2PRules.h"

namespace {

std::string joined(const std::vector<std::string>& symbols)
{
    std::string out;
    for (const std::string& s : symbols)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

// The transcription as the phoneme mode prints it: one "SYMS [end]" line per clause.
std::string transcript(const std::string& text)
{
    std::string out;
    for (const PhonemeClause& clause : G2P::convert(text))
        out += joined(clause.phonemes) + " [" + clause.end + "]\n";
    return out;
}

struct Case {
    const char* input;
    const char* expected;
};

class WordRules : public ::testing::TestWithParam<Case> {};

TEST_P(WordRules, Converts)
{
    EXPECT_EQ(joined(G2P::wordToPhonemes(GetParam().input)), GetParam().expected)
        << "word: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Words, WordRules, ::testing::Values(
    // lexicon wins over the rules
    Case{"a", "AX"}, Case{"says", "S EH Z"}, Case{"live", "L IH V"}, Case{"hello", "HH EH L OW"},
    Case{"oscilloscope", "AX S IH L AX S K OW P"}, Case{"yours", "Y AO R Z"},
    // only whole words are looked up
    Case{"towns", "T OW N Z"}, Case{"hello's", "HH EH L OW S"},
    // blanks, suffixes, classes and digraphs in contexts
    Case{"the", "DH AX"}, Case{"making", "M EY K IH NG"}, Case{"phone", "F OW N"},
    Case{"knight", "N AY T"}, Case{"words", "W ER D Z"}, Case{"house", "HH AW Z"},
    Case{"churches", "CH ER CH IH Z"}, Case{"new", "N UW"}, Case{"city", "S AY T IY"},
    Case{"i", "AY"}, Case{"honest", "HH OW N EH S T"}, Case{"rhythm", "R HH IH TH M"},
    Case{"hour", "AW ER"}, Case{"college", "K AA L IY JH"}, Case{"through", "TH R UW"},
    Case{"thought", "TH AO T"},
    // apostrophes
    Case{"don't", "D OW N T"}, Case{"john's", "JH AA N S"}, Case{"isn't", "IH Z AX N T"},
    Case{"won't", "W OW N T"}, Case{"we're", "W IY R"}, Case{"it's", "IH T S"}, Case{"'", ""},
    // characters without rules yield nothing but still count as letters or non-letters
    Case{"", ""}, Case{"x2y", "K S Y"}, Case{"caXe", "K EY"}, Case{"lumi\xC3\xA8re", "L UW M IH R"},
    Case{"e\xCC\x81t", "T"}, Case{"in\xFFk", "IH N K"}));

class Spelling : public ::testing::TestWithParam<Case> {};

TEST_P(Spelling, NamesLetters)
{
    EXPECT_EQ(joined(G2P::spellWord(GetParam().input)), GetParam().expected)
        << "word: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Words, Spelling, ::testing::Values(
    Case{"tv", "T IY _ V IY"}, Case{"fbi", "EH F _ B IY _ AY"}, Case{"w", "D AH B AX L Y UW"},
    Case{"a", "EY"}, Case{"a'b", "EY _ B IY"}, Case{"r2d2", "AA R _ D IY"}, Case{"42", ""},
    Case{"''", ""}, Case{"\xC3\xA9t\xC3\xA9", "T IY"}, Case{"e\xCC\x81", ""}));

class Transcripts : public ::testing::TestWithParam<Case> {};

TEST_P(Transcripts, PrintLikeThePhonemeMode)
{
    EXPECT_EQ(transcript(GetParam().input), GetParam().expected) << "text: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Texts, Transcripts, ::testing::Values(
    Case{"", ""}, Case{" \t\r\n ", ""}, Case{"?!...", ""},
    Case{"Hello, world.", "HH EH L OW [,]\nW ER L D [.]\n"},
    // a spelled word is not looked up: "A" on its own is one letter, "a" the article
    Case{"HI a", "EY CH _ AY _ AX [.]\n"},
    // a word that yields nothing leaves no gap behind
    Case{"to 42x do", "T UW _ EH K S _ D UW [.]\n"}, Case{"to ' do", "T UW _ D UW [.]\n"},
    Case{"' !", " [!]\n"}, Case{"'.", " [.]\n"},
    // invalid UTF-8 never stops the conversion
    Case{"ok\xC3 no\xFF\xFE.", "AA K _ N OW [.]\n"}));

// A single-letter rule without contexts closes every group, so every letter a to z finds a rule.
TEST(RuleTable, EveryGroupEndsWithItsGeneralRule)
{
    const auto table = G2P::rules();
    ASSERT_EQ(table.size(), 310u);
    int groups = 0;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const bool lastOfGroup = k + 1 == table.size() || table[k + 1].m[0] != table[k].m[0];
        if (!lastOfGroup)
            continue;
        ++groups;
        EXPECT_EQ(table[k].m.size(), 1u) << "rule " << k + 1;
        EXPECT_TRUE(table[k].l.empty() && table[k].r.empty()) << "rule " << k + 1;
    }
    EXPECT_EQ(groups, 27);  // a to z and the apostrophe, each in one run
}

// Cases of the whole program's phoneme mode, made by an independent implementation.
TEST(GoldenPhonemes, MatchesEveryReferenceTranscript)
{
    std::ifstream in(std::string(VANTREL_GOLDEN_DIR) + "/phonemes.jsonl");
    ASSERT_TRUE(in) << "missing phonemes.jsonl";
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        const auto json = nlohmann::json::parse(line);
        const auto args = json.at("args").get<std::vector<std::string>>();
        ASSERT_EQ(args.size(), 2u);
        ASSERT_EQ(args[0], "--phonemes");
        EXPECT_EQ(transcript(args[1]), json.at("stdout").get<std::string>()) << "text: " << args[1];
        ++cases;
    }
    EXPECT_EQ(cases, 562);
}

}  // namespace
