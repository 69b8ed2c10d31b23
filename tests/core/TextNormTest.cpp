// Text normaliser: clause ends, token pieces, spelling decisions, number reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "TextNorm.h"

using namespace vantrel;

namespace {

// Clauses as "word word* end", joined by " | "; a star marks a spelled word.
std::string shape(const std::string& text) {
    std::string out;
    for (const TextNorm::Clause& clause : TextNorm::parse(text)) {
        if (!out.empty()) out += " | ";
        for (const TextNorm::Word& word : clause.words) out += word.w + (word.spell ? "* " : " ");
        out += clause.end;
    }
    return out;
}

struct Case {
    const char* input;
    const char* expected;
};

class Parse : public ::testing::TestWithParam<Case> {};

TEST_P(Parse, Normalises) { EXPECT_EQ(shape(GetParam().input), GetParam().expected) << "text: " << GetParam().input; }

INSTANTIATE_TEST_SUITE_P(ClauseEnds, Parse,
                         ::testing::Values(Case{"", ""}, Case{" \t\r\n\xC2\xA0 ", ""}, Case{"... ?! ;", ""},
                                           Case{"Hello, world.", "hello , | world ."}, Case{"Really?!", "really ?"},
                                           Case{"Stop!...", "stop !"}, Case{"wait;", "wait ,"},
                                           Case{"Yes: no", "yes , | no ."}, Case{"one two,", "one two ,"},
                                           Case{"one two", "one two ."}, Case{"U.S. troops", "us* . | troops ."},
                                           // trailing punctuation behind a closing quote does not end the clause
                                           Case{"\"Go home.\" she said", "go home she said ."},
                                           Case{"(ok.) yes", "ok yes ."},
                                           Case{"one\r\ntwo\xE2\x80\xA8three", "one two three ."}));

INSTANTIATE_TEST_SUITE_P(
    Spelling, Parse,
    ::testing::Values(Case{"NASA IT'S THE HELLO CAN'T I HTML", "nasa* it's* the* hello can't i html* ."},
                      Case{"Mr hmm b nth \xC3\xA9t\xC3\xA9 rhythm y", "mr* hmm* b* nth* \xC3\xA9t\xC3\xA9* rhythm y ."},
                      Case{"It Is", "it is ."}, Case{"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9* ."},
                      // "İ" lower-cases to "i" plus a combining dot: one character that is not the vowel i
                      Case{"\xC4\xB0", "i\xCC\x87* ."},
                      Case{"STRA\xC3\x9F"
                           "E",
                           "stra\xC3\x9F"
                           "e ."},
                      Case{"'", "'* ."}, Case{"\xE2\x80\x98quoted\xE2\x80\x99", "'quoted' ."}));

INSTANTIATE_TEST_SUITE_P(Pieces, Parse,
                         ::testing::Values(Case{"e.g. hello,world", "eg . | helloworld ."},
                                           Case{"3.14 1,000 -5 5-10 $5 50%",
                                                "three point one four one thousand five five ten five fifty ."},
                                           Case{"3rd 4x4 R2D2", "3rd* 4x4* r2d2* ."},
                                           Case{"rock-and-roll either/or a\xE2\x80\x93"
                                                "b c\xE2\x80\x94"
                                                "d",
                                                "rock and roll either or a b* c* d* ."},
                                           Case{"--- / \"\"", ""}, Case{"x\xD9\xA3", "x\xD9\xA3* ."},
                                           // bytes that are not UTF-8 become U+FFFD, which no piece keeps
                                           Case{"caf\xC3 ok\xFF\xFE!", "caf ok !"}));

class Numbers : public ::testing::TestWithParam<Case> {};

TEST_P(Numbers, ReadAsWords) {
    EXPECT_EQ(TextNorm::numberToWords(GetParam().input), GetParam().expected) << GetParam().input;
}

INSTANTIATE_TEST_SUITE_P(
    Cardinals, Numbers,
    ::testing::Values(
        Case{"0", "zero"}, Case{"7", "seven"}, Case{"20", "twenty"}, Case{"21", "twenty one"},
        Case{"99", "ninety nine"}, Case{"100", "one hundred"}, Case{"105", "one hundred five"},
        Case{"110", "one hundred ten"}, Case{"1000", "one thousand"}, Case{"1001", "one thousand one"},
        Case{"1234", "one thousand two hundred thirty four"}, Case{"1999", "one thousand nine hundred ninety nine"},
        Case{"100000", "one hundred thousand"}, Case{"2500000000", "two billion five hundred million"},
        Case{"1000000000000", "one thousand billion"},
        Case{"9223372036854775807",
             "nine billion two hundred twenty three million three hundred seventy two thousand thirty six "
             "billion eight hundred fifty four million seven hundred seventy five thousand eight hundred seven"},
        // beyond the signed 64-bit range
        Case{"9223372036854775808", "zero"}, Case{"12345678901234567890", "zero"}));

INSTANTIATE_TEST_SUITE_P(
    Texts, Numbers,
    ::testing::Values(Case{"3.14", "three point one four"}, Case{"1,000", "one thousand"}, Case{"1,5", "fifteen"},
                      Case{"007", "seven"}, Case{".5", "zero point five"}, Case{"1.2.3", "one point two three"},
                      Case{"1.", "one point"}, Case{"-5", "minus five"}, Case{"", "zero"},
                      // digits of another script: no integer value, but fraction digits are read
                      Case{"\xD9\xA3.\xD9\xA3", "zero point three"},
                      // fraction signs without a word of their own are skipped: ½, a numeral for ten thousand
                      Case{"1.\xC2\xBD\xE4\xB8\x87"
                           "2",
                           "one point two"},
                      Case{"1\xFF.2", "zero point two"}));

TEST(Parse, InvisibleSeparatorsPartWordsAsABlankDoes) {
    // A control character or a zero width space between two words is a word
    // break, not glue; the joiners and the soft hyphen still join.
    struct Separated {
        std::string input;
        const char* expected;
    };
    const Separated cases[] = {
        {std::string("Hi\0there.", 9), "hi there ."},
        {"Hi\x1B"
         "there.",
         "hi there ."},
        {"one\x1C"
         "two\x1D"
         "three\x1E"
         "four\x1F"
         "five",
         "one two three four five ."},
        {"Hi\xE2\x80\x8B"
         "there",
         "hi there ."},  // U+200B ZERO WIDTH SPACE
        {"Hi\x7F"
         "there Hi\xC2\x80"
         "there",
         "hi there hi there ."},  // DEL, a C1 control
        {std::string("Stop.\0Go", 8), "stop . | go ."},
        {"\x1B[1mBold\x1B[0m", "1mbold 0m* ."},
        {"Hi\xE2\x81\xA0"
         "there Hi\xEF\xBB\xBF"
         "there Hi\xC2\xAD"
         "there",
         "hithere hithere hithere ."},
    };
    for (const Separated& c : cases) EXPECT_EQ(shape(c.input), c.expected) << "text: " << c.input;
}

TEST(IntToWords, ReadsMagnitudeWithoutSign) {
    EXPECT_EQ(TextNorm::intToWords(-42), "forty two");
    EXPECT_EQ(TextNorm::intToWords(std::numeric_limits<std::int64_t>::min()),
              "nine billion two hundred twenty three million three hundred seventy two thousand thirty six "
              "billion eight hundred fifty four million seven hundred seventy five thousand eight hundred eight");
}

}  // namespace
