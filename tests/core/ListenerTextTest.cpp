// The reading for listeners: the table of cases (listener_cases.jsonl), each
// text with the words a listener needs; clauses read on their own, so that a
// text cut after any clause, or resumed after it, reads the same; words that
// point at the caller's bytes; the audio of a case against the audio of its
// words; the lexicon against the CMU pronouncing dictionary.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Engine.h"
#include "G2P.h"
#include "ListenerText.h"
#include "Unicode.h"

using namespace vantrel;

namespace {

struct Case {
    std::string kind, text, words;
};

std::vector<Case> loadCases() {
    std::ifstream in(VANTREL_LISTENER_CASES);
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const nlohmann::json j = nlohmann::json::parse(line);
        cases.push_back({j.at("kind"), j.at("text"), j.at("words")});
    }
    return cases;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = loadCases();
    return all;
}

// The clauses' words, a spelled word in capitals, each clause followed by its end.
std::string shape(const std::vector<TextNorm::Clause>& clauses) {
    std::string out;
    for (const TextNorm::Clause& clause : clauses) {
        for (const TextNorm::Word& word : clause.words) out += (word.spell ? Unicode::toUpper(word.w) : word.w) + " ";
        out += clause.end;
        out += " ";
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// The case's words as a text of their own: "hello , world ." -> "hello, world."
std::string textOf(const std::string& words) {
    std::string out;
    std::size_t from = 0;
    while (from < words.size()) {
        std::size_t to = words.find(' ', from);
        if (to == std::string::npos) to = words.size();
        const std::string word = words.substr(from, to - from);
        const bool end = word == "." || word == "," || word == "?" || word == "!";
        if (!out.empty() && !end) out += ' ';
        out += word;
        from = to + 1;
    }
    return out;
}

TEST(ListenerCases, TheTableHoldsTwoHundredCasesOfEveryKind) {
    std::map<std::string, int> kinds;
    for (const Case& c : cases()) ++kinds[c.kind];
    EXPECT_GE(cases().size(), 200u);
    for (const char* kind :
         {"issue rows",          "ordinals",          "times",          "years",     "decimals and percentages",
          "negatives",           "fractions",         "currencies",     "units",     "versions",
          "letters with digits", "ranges and groups", "beyond 64 bits", "addresses", "file names",
          "abbreviations",       "roman numerals",    "capitals",       "scripts",   "emoji",
          "clause ends",         "desktop text"})
        EXPECT_GT(kinds[kind], 0) << kind;
}

TEST(ListenerCases, EveryCaseReadsAsTheTableSays) {
    int failures = 0;
    for (const Case& c : cases()) {
        const std::string got = shape(ListenerText::parse(c.text));
        if (got != c.words) {
            ++failures;
            ADD_FAILURE() << c.kind << ": \"" << c.text << "\"\n  expected: " << c.words << "\n  got:      " << got;
        }
    }
    EXPECT_EQ(failures, 0);
}

bool sameClauses(const std::vector<TextNorm::Clause>& a, const std::vector<TextNorm::Clause>& b, std::size_t shift,
                 std::string& why) {
    if (a.size() != b.size()) {
        why = std::to_string(a.size()) + " clauses against " + std::to_string(b.size());
        return false;
    }
    for (std::size_t c = 0; c < a.size(); ++c) {
        const auto& x = a[c];
        const auto& y = b[c];
        bool same = x.end == y.end && x.beginAt == y.beginAt + shift && x.endAt == y.endAt + shift &&
                    x.words.size() == y.words.size();
        for (std::size_t w = 0; same && w < x.words.size(); ++w)
            same = x.words[w].w == y.words[w].w && x.words[w].spell == y.words[w].spell &&
                   x.words[w].at == y.words[w].at + shift && x.words[w].length == y.words[w].length;
        if (!same) {
            why = "clause " + std::to_string(c) + ": " + shape({x}) + " against " + shape({y});
            return false;
        }
    }
    return true;
}

// Every cut at white space right after a closed clause: the text up to the
// cut reads as the whole text's clauses up to there, and the text from the
// cut on as the rest of them. A clause that only what follows it closes (the
// "1" of "1 .3 .0") reads as a clause of its own only with that; a reader
// of windows never takes it as the last of one.
void expectClauseLocal(const std::string& text) {
    const std::vector<TextNorm::Clause> whole = ListenerText::parse(text);
    for (std::size_t k = 0; k + 1 < whole.size(); ++k) {
        const std::size_t cut = whole[k].endAt;
        if (cut >= text.size() || !Unicode::isWhiteSpace(text.substr(cut, 1))) continue;
        const std::vector<TextNorm::Clause> before(whole.begin(), whole.begin() + std::ptrdiff_t(k + 1));
        const std::vector<TextNorm::Clause> after(whole.begin() + std::ptrdiff_t(k + 1), whole.end());
        std::string why;
        const bool closedByWhatFollows = whole[k].end == ',' && text[cut - 1] != ',';
        EXPECT_TRUE(closedByWhatFollows || sameClauses(before, ListenerText::parse(text.substr(0, cut)), 0, why))
            << "cut at " << cut << " of \"" << text.substr(0, 80) << "\": " << why;
        EXPECT_TRUE(sameClauses(after, ListenerText::parse(text.substr(cut)), cut, why))
            << "resumed at " << cut << " of \"" << text.substr(0, 80) << "\": " << why;
    }
}

TEST(ListenerClauses, EachCaseReadsTheSameCutAfterAnyClause) {
    for (const Case& c : cases()) expectClauseLocal(c.text);
}

TEST(ListenerClauses, TheWholeTableAsOneTextReadsTheSameCutAfterAnyClause) {
    // Cases one after another on a line, and one a line: clauses that run
    // from one case into the next are cut too.
    std::string line, lines;
    for (const Case& c : cases()) {
        line += c.text + " ";
        lines += c.text + "\n";
    }
    expectClauseLocal(line);
    expectClauseLocal(lines);
}

TEST(ListenerClauses, AnEmptyOrBlankTextHasNoClause) {
    EXPECT_TRUE(ListenerText::parse("").empty());
    EXPECT_TRUE(ListenerText::parse(" \t\n ... ").empty());
}

// A word's bytes in the caller's text.
std::string source(const std::string& text, const TextNorm::Word& w) { return text.substr(w.at, w.length); }

TEST(ListenerWords, PointAtTheCallersBytes) {
    const std::string text =
        "Press \xE2\x80\x98"
        "F10\xE2\x80\x99 for 5 kg, \xE2\x82\xAC 5 or caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC!";
    const auto clauses = ListenerText::parse(text);
    std::vector<std::string> spans;
    for (const auto& clause : clauses)
        for (const auto& word : clause.words) spans.push_back(word.w + "=" + source(text, word));
    const std::vector<std::string> expected = {"press=Press",
                                               "f=F10",
                                               "ten=F10",
                                               "for=for",
                                               "five=5",
                                               "kilograms=kg",
                                               "five=\xE2\x82\xAC 5",
                                               "euros=\xE2\x82\xAC 5",
                                               "or=or",
                                               "cafe=caf\xC3\xA9",
                                               "ri=\xE6\x97\xA5\xE6\x9C\xAC",
                                               "ben=\xE6\x97\xA5\xE6\x9C\xAC"};
    EXPECT_EQ(spans, expected);
    ASSERT_EQ(clauses.size(), 2u);
    EXPECT_EQ(text.substr(clauses[0].beginAt, clauses[0].endAt - clauses[0].beginAt),
              "Press \xE2\x80\x98"
              "F10\xE2\x80\x99 for 5 kg,");
    EXPECT_EQ(clauses[1].endAt, text.size());
}

TEST(ListenerWords, IllFormedBytesNeverBreakTheReading) {
    const std::string text =
        "A\xFF"
        "B \xC3 5\xE2\x82 \xF0\x9F\x98 $\xFF"
        "5 \xE2\x80\x98\xE2\x80";
    for (std::size_t cut = 0; cut <= text.size(); ++cut)
        for (const auto& clause : ListenerText::parse(text.substr(0, cut)))
            for (const auto& word : clause.words) {
                EXPECT_FALSE(word.w.empty());
                EXPECT_LE(word.at + word.length, cut);
            }
}

// Samples of a text through the engine with the reading for listeners.
std::vector<float> audio(const std::string& text) {
    Engine engine;
    SpeakOptions options;
    options.reading = SpeakOptions::Reading::full;
    return engine.render(text, Engine::TooLong::refuse, options).samples;
}

TEST(ListenerAudio, ACaseSoundsAsItsWordsSpokenPlainly) {
    // Where the expected words, read as a text, give themselves back, the
    // case must give their samples: "F10" sounds as "F ten". Two cases of
    // each kind, to keep the test short.
    int compared = 0;
    std::map<std::string, int> perKind;
    for (const Case& c : cases()) {
        const std::string plain = textOf(c.words);
        if (shape(ListenerText::parse(plain)) != c.words || plain == c.text || perKind[c.kind] == 2) continue;
        ++perKind[c.kind];
        ++compared;
        EXPECT_TRUE(audio(c.text) == audio(plain)) << c.kind << ": \"" << c.text << "\" against \"" << plain << "\"";
    }
    EXPECT_GE(compared, 30);
}

TEST(ListenerAudio, TheSpecReadingIsTheDefaultAndDiffers) {
    Engine engine;
    const auto plain = engine.render("F10", Engine::TooLong::refuse).samples;
    EXPECT_TRUE(plain == engine.render("F", Engine::TooLong::refuse).samples);
    EXPECT_FALSE(plain == audio("F10"));
}

// Words a desktop says, against the CMU pronouncing dictionary (stress
// removed; its AH is our AH or AX).
TEST(ListenerLexicon, DesktopWordsAsTheDictionarySaysThem) {
    const std::pair<const char*, const char*> words[] = {
        {"character", "K EH R IH K T ER"}, {"preferences", "P R EH F ER AX N S IH Z"},
        {"settings", "S EH T IH NG Z"},    {"menu", "M EH N Y UW"},
        {"button", "B AH T AX N"},         {"cancel", "K AE N S AX L"},
        {"delete", "D IH L IY T"},         {"folder", "F OW L D ER"},
        {"wednesday", "W EH N Z D IY"},    {"monday", "M AH N D EY"},
    };
    for (const auto& [word, phonemes] : words) {
        std::string got;
        for (const std::string& p : G2P::wordToPhonemes(word, G2P::Lexicon::listener))
            got += (got.empty() ? "" : " ") + p;
        EXPECT_EQ(got, phonemes) << word;
    }
    // The reading of --phonemes keeps its 22 words and its rules.
    EXPECT_NE(G2P::wordToPhonemes("character").front(), "K");
}

}  // namespace
