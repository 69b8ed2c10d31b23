// Unicode helpers: clusters, classes, full case mappings, trimming, sanitising.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Unicode.h"

using namespace vantrel;

namespace {

// Copies each cluster into a string of its own, so that results compare with plain lists and do
// not depend on the life of the text.
std::vector<std::string> clusters(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view g : Unicode::graphemes(text)) out.emplace_back(g);
    return out;
}

using Clusters = std::vector<std::string>;

TEST(Graphemes, SplitsUserPerceivedCharacters) {
    EXPECT_EQ(clusters(""), Clusters{});
    // CR LF in that order is one cluster, while LF CR is two.
    EXPECT_EQ(clusters("a\r\nb\n\r"), (Clusters{"a", "\r\n", "b", "\n", "\r"}));
    // a combining accent joins the ASCII letter before it
    EXPECT_EQ(clusters("ae\xCC\x81x"), (Clusters{"a", "e\xCC\x81", "x"}));
    // two regional indicators make one flag; Hangul jamo make one syllable
    EXPECT_EQ(clusters("x\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7y"), (Clusters{"x", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "y"}));
    EXPECT_EQ(clusters("\xE1\x84\x80\xE1\x85\xA1!"), (Clusters{"\xE1\x84\x80\xE1\x85\xA1", "!"}));
}

// Classes look at the first code point only, so "e" with a combining accent is still alphabetic. A
// numeric value is stricter: "3" with an accent has none, and neither has ½, though it counts as
// numeric, because the value is a whole number.
TEST(Classes, FollowTheFirstCodePoint) {
    EXPECT_TRUE(Unicode::isWhiteSpace("\xC2\xA0"));  // no-break space
    EXPECT_TRUE(Unicode::isWhiteSpace("\r\n"));
    EXPECT_FALSE(Unicode::isWhiteSpace("\xE2\x80\x8B"));  // zero width space is not White_Space
    EXPECT_TRUE(Unicode::isAlphabetic("e\xCC\x81"));
    EXPECT_TRUE(Unicode::isAlphabetic("\xD0\x96"));  // Ж
    EXPECT_FALSE(Unicode::isAlphabetic("'"));
    EXPECT_TRUE(Unicode::isNumeric("\xD9\xA3"));  // Arabic-Indic three
    EXPECT_TRUE(Unicode::isNumeric("\xC2\xBD"));  // ½
    EXPECT_FALSE(Unicode::isNumeric("x"));
    EXPECT_EQ(Unicode::numericValue("\xD9\xA3"), 3);
    EXPECT_EQ(Unicode::numericValue("\xE4\xB8\x87"), 10000);
    EXPECT_EQ(Unicode::numericValue("\xC2\xBD"), std::nullopt);
    EXPECT_EQ(Unicode::numericValue("3\xCC\x81"), std::nullopt);
}

TEST(Classes, Uppercase) {
    for (const char* upper : {"A", "\xC3\x89", "E\xCC\x81", "\xC4\xB0", "\xCE\xA3"})
        EXPECT_TRUE(Unicode::isUppercase(upper)) << upper;
    // lower case, title case, uncased
    for (const char* other : {"a", "\xC3\x9F", "\xC7\x85", "'", "1", "\xE4\xB8\x87", ""})
        EXPECT_FALSE(Unicode::isUppercase(other)) << other;
}

TEST(CaseMapping, UsesFullMappings) {
    // One character may become several: ß turns into "SS", so six letters give seven. The literal
    // is split because a hex escape would otherwise swallow the "e" after it.
    EXPECT_EQ(Unicode::toUpper("stra\xC3\x9F"
                               "e"),
              "STRASSE");
    EXPECT_EQ(Unicode::toLower("\xC4\xB0stanbul"), "i\xCC\x87stanbul");
    EXPECT_EQ(Unicode::toLower("HeLLo 42"), "hello 42");
    EXPECT_EQ(Unicode::toUpper("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
    // Case mapping also replaces an ill-formed byte with U+FFFD, whereas trimming, tested below,
    // leaves such a byte as it is.
    EXPECT_EQ(Unicode::toLower("A\xFF"), "a\xEF\xBF\xBD");
}

TEST(Trim, RemovesWhiteSpaceAtBothEnds) {
    EXPECT_EQ(Unicode::trim(" \t\r\n\xC2\xA0 a b \xE2\x80\xA8\n"), "a b");
    EXPECT_EQ(Unicode::trim("\xC2\xA0"), "");
    // A zero width space is not White_Space, so it stays at the end.
    EXPECT_EQ(Unicode::trim("x\xE2\x80\x8B"), "x\xE2\x80\x8B");
    EXPECT_EQ(Unicode::trim("\xFF "), "\xFF");
}

TEST(Sanitize, ReplacesIllFormedSequences) {
    EXPECT_EQ(Unicode::sanitize("ok \xC3\xA9"), "ok \xC3\xA9");
    EXPECT_EQ(Unicode::sanitize("a\xFF"
                                "b"),
              "a\xEF\xBF\xBD"
              "b");
    // a truncated sequence is one replacement; a surrogate encoding is ill-formed
    EXPECT_EQ(Unicode::sanitize("\xE2\x82"), "\xEF\xBF\xBD");
    // Three replacements, not one: 0xED cannot be followed by 0xA0, so no byte here begins a valid
    // sequence with the next. 0xE2 0x82 above is a proper beginning cut short and counts once.
    EXPECT_EQ(Unicode::sanitize("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Checks only that the result is valid, not how many replacements it holds; 0xC0 and 0xF5
    // occur nowhere in well-formed UTF-8.
    EXPECT_TRUE(Unicode::isValidUtf8(Unicode::sanitize("\xC0\xAF\xF5\x80")));
}

}  // namespace
