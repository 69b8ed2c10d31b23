// Letter-to-sound: rules, lexicon, spelling, clause assembly, and the
// reference transcriptions made by an independent implementation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "G2P.h"
#include "G2PRules.h"

using namespace vantrel;

namespace {

std::string joined(const std::vector<std::string>& symbols) {
    std::string out;
    for (const std::string& s : symbols) out += (out.empty() ? "" : " ") + s;
    return out;
}

// The transcription as the phoneme mode prints it: one "SYMS [end]" line per clause.
std::string transcript(const std::string& text) {
    std::string out;
    for (const PhonemeClause& clause : G2P::convert(text)) out += joined(clause.phonemes) + " [" + clause.end + "]\n";
    return out;
}

struct Case {
    const char* input;
    const char* expected;
};

class WordRules : public ::testing::TestWithParam<Case> {};

TEST_P(WordRules, Converts) {
    EXPECT_EQ(joined(G2P::wordToPhonemes(GetParam().input)), GetParam().expected) << "word: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Words, WordRules,
    ::testing::Values(
        // lexicon wins over the rules
        Case{"a", "AX"}, Case{"says", "S EH Z"}, Case{"live", "L IH V"}, Case{"hello", "HH EH L OW"},
        Case{"oscilloscope", "AX S IH L AX S K OW P"}, Case{"yours", "Y AO R Z"},
        // only whole words are looked up
        Case{"towns", "T OW N Z"}, Case{"hello's", "HH EH L OW S"},
        // blanks, suffixes, classes and digraphs in contexts
        Case{"the", "DH AX"}, Case{"making", "M EY K IH NG"}, Case{"phone", "F OW N"}, Case{"knight", "N AY T"},
        Case{"words", "W ER D Z"}, Case{"house", "HH AW Z"}, Case{"churches", "CH ER CH IH Z"}, Case{"new", "N UW"},
        Case{"city", "S AY T IY"}, Case{"i", "AY"}, Case{"honest", "HH OW N EH S T"}, Case{"rhythm", "R HH IH TH M"},
        Case{"hour", "AW ER"}, Case{"college", "K AA L IY JH"}, Case{"through", "TH R UW"}, Case{"thought", "TH AO T"},
        // apostrophes
        Case{"don't", "D OW N T"}, Case{"john's", "JH AA N S"}, Case{"isn't", "IH Z AX N T"}, Case{"won't", "W OW N T"},
        Case{"we're", "W IY R"}, Case{"it's", "IH T S"}, Case{"'", ""},
        // characters without rules yield nothing but still count as letters or non-letters
        Case{"", ""}, Case{"x2y", "K S Y"}, Case{"caXe", "K EY"}, Case{"lumi\xC3\xA8re", "L UW M IH R"},
        Case{"e\xCC\x81t", "T"}, Case{"in\xFFk", "IH N K"}));

// One context test: the word (padded with blanks here), the position and the pattern.
struct Context {
    const char* word;
    int position;
    const char* pattern;
    bool holds;
};

std::vector<std::uint8_t> padded(const char* word) {
    const std::string text = std::string(" ") + word + " ";
    return {text.begin(), text.end()};
}

class LeftContext : public ::testing::TestWithParam<Context> {};

TEST_P(LeftContext, Matches) {
    const Context& c = GetParam();
    const auto codes = padded(c.word);
    EXPECT_EQ(G2P::matchLeft(codes, c.position, c.pattern, static_cast<int>(std::strlen(c.pattern)) - 1), c.holds)
        << "'" << c.pattern << "' left of " << c.position << " in '" << c.word << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, LeftContext,
    ::testing::Values(Context{"ab", 1, "", true}, Context{"ab", 1, " ", true}, Context{"ab", 2, " ", false},
                      Context{"a'b", 3, " ", true},   // a non-letter counts as an edge
                      Context{"eab", 3, " #", true},  // # takes both vowels to reach the edge
                      Context{"tb", 2, "#", false}, Context{"str", 3, " :", true}, Context{"ast", 3, " :", false},
                      Context{"ant", 3, "#:", true}, Context{"at", 2, "^", false}, Context{"st", 2, "^", true},
                      Context{"Xt", 2, "^", true},  // an upper-case letter is a consonant
                      Context{"dt", 2, ".", true}, Context{"tt", 2, ".", false}, Context{"et", 2, "+", true},
                      Context{"at", 2, "+", false}, Context{"chx", 3, " &", true}, Context{"asx", 3, "a&", true},
                      Context{"thx", 3, " @", true}, Context{"nx", 2, "@", true}, Context{"bx", 2, "@", false},
                      Context{"%x", 2, "%", true},  // not a symbol on the left
                      Context{"'x", 2, "'", true}, Context{"x", 1, "a", false}));

class RightContext : public ::testing::TestWithParam<Context> {};

TEST_P(RightContext, Matches) {
    const Context& c = GetParam();
    const auto codes = padded(c.word);
    EXPECT_EQ(G2P::matchRight(codes, c.position, c.pattern, 0), c.holds)
        << "'" << c.pattern << "' right of " << c.position << " in '" << c.word << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, RightContext,
    ::testing::Values(Context{"ab", 3, "", true}, Context{"ab", 3, " ", true}, Context{"ab", 4, " ", true},
                      Context{"ab", 2, " ", false}, Context{"xaab", 2, "#^ ", true}, Context{"xstra", 2, ":#", true},
                      Context{"xs'a", 2, ":#", false}, Context{"xch", 2, "& ", true}, Context{"xz", 2, "&", true},
                      Context{"xt", 2, "&", false}, Context{"xth", 2, "@ ", true},
                      Context{"xes", 2, "%s", true},  // "es" leaves no s, so the shorter ending "e" is tried
                      Context{"xin", 2, "%", false}, Context{"xely", 2, "% ", true}, Context{"xb", 2, "^", true},
                      Context{"xa", 2, "^", false}, Context{"xz", 2, ".", true}, Context{"xy", 2, "+", true},
                      Context{"xn", 2, "n", true}, Context{"x", 3, "a", false}, Context{"x", 3, "#", false},
                      Context{"x", 3, ":", true}, Context{"x", 3, "&", false}, Context{"x", 3, "%", false}));

class SpellWord : public ::testing::TestWithParam<Case> {};

TEST_P(SpellWord, NamesLetters) {
    EXPECT_EQ(joined(G2P::spellWord(GetParam().input)), GetParam().expected) << "word: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(Words, SpellWord,
                         ::testing::Values(Case{"tv", "T IY _ V IY"}, Case{"fbi", "EH F _ B IY _ AY"},
                                           Case{"w", "D AH B AX L Y UW"}, Case{"a", "EY"}, Case{"a'b", "EY _ B IY"},
                                           Case{"r2d2", "AA R _ D IY"}, Case{"42", ""}, Case{"''", ""},
                                           Case{"\xC3\xA9t\xC3\xA9", "T IY"}, Case{"e\xCC\x81", ""}));

class Transcripts : public ::testing::TestWithParam<Case> {};

TEST_P(Transcripts, PrintLikeThePhonemeMode) {
    EXPECT_EQ(transcript(GetParam().input), GetParam().expected) << "text: " << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Transcripts,
    ::testing::Values(Case{"", ""}, Case{" \t\r\n ", ""}, Case{"?!...", ""},
                      Case{"Hello, world.", "HH EH L OW [,]\nW ER L D [.]\n"},
                      // a spelled word is not looked up: "A" on its own is one letter, "a" the article
                      Case{"HI a", "EY CH _ AY _ AX [.]\n"},
                      // a word that yields nothing leaves no gap behind
                      Case{"to 42' do", "T UW _ D UW [.]\n"}, Case{"' !", " [!]\n"}, Case{"'.", " [.]\n"},
                      // invalid UTF-8 never stops the conversion
                      Case{"ok\xC3 no\xFF\xFE.", "AA K _ N OW [.]\n"}));

// A single-letter rule without contexts closes every group, so every letter a to z finds a rule.
TEST(RuleTable, EveryGroupEndsWithItsGeneralRule) {
    const auto table = G2P::rules();
    ASSERT_EQ(table.size(), 310u);
    int groups = 0;
    for (std::size_t k = 0; k < table.size(); ++k) {
        const bool lastOfGroup = k + 1 == table.size() || table[k + 1].m[0] != table[k].m[0];
        if (!lastOfGroup) continue;
        ++groups;
        EXPECT_EQ(table[k].m.size(), 1u) << "rule " << k + 1;
        EXPECT_TRUE(table[k].l.empty() && table[k].r.empty()) << "rule " << k + 1;
    }
    EXPECT_EQ(groups, 27);  // a to z and the apostrophe, each in one run
}

// Cases of the whole program's phoneme mode, made by an independent implementation.
TEST(GoldenPhonemes, MatchesEveryReferenceTranscript) {
    std::ifstream in(std::string(VANTREL_GOLDEN_DIR) + "/phonemes.jsonl");
    ASSERT_TRUE(in) << "missing phonemes.jsonl";
    int cases = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const auto json = nlohmann::json::parse(line);
        const auto args = json.at("args").get<std::vector<std::string>>();
        if (args.size() != 2 || args[0] != "--phonemes")
            continue;  // other argument lists are for the whole-program tests
        EXPECT_EQ(transcript(args[1]), json.at("stdout").get<std::string>()) << "text: " << args[1];
        ++cases;
    }
    EXPECT_GT(cases, 0);
}

}  // namespace
