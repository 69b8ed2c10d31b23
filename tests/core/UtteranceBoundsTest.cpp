// Where a text divides into utterances, and where one that does not end is
// cut: the same places however the text arrives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UtteranceBounds.h"

using namespace vantrel;

namespace {

using UtteranceBounds::Split;

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The utterances that are not blank, trimmed, with the text arriving `piece`
// bytes at a time, as --say-file reads a pipe.
std::vector<std::string> utterances(std::string_view text, Split split, std::size_t longest, std::size_t piece) {
    std::vector<std::string> out;
    std::size_t arrived = 0, from = 0;
    for (;;) {
        const bool ended = arrived == text.size();
        const std::string_view buffer = text.substr(0, arrived);
        if (const auto range = UtteranceBounds::next(buffer, from, split, ended, longest)) {
            if (split != Split::whole) {
                EXPECT_LE(range->end - range->begin, longest);
            }
            if (!UtteranceBounds::blank(buffer.substr(range->begin, range->end - range->begin)))
                out.push_back(trimmed(buffer.substr(range->begin, range->end - range->begin)));
            from = range->next;
        } else if (ended) {
            return out;
        } else {
            arrived = std::min(text.size(), arrived + piece);
        }
    }
}

TEST(UtteranceBounds, AnUtteranceThatDoesNotEndIsCutAtAClauseEndElseAWordGap) {
    struct Case {
        std::string text;
        Split split;
        std::vector<std::string> expected;  // with utterances of at most 16 bytes
    };
    const std::string e = "\xC3\xA9";  // é, two bytes
    const std::vector<Case> cases{
        {"one two three four five six", Split::lines, {"one two three", "four five six"}},
        {"Hi, there you are my friend", Split::lines, {"Hi,", "there you are", "my friend"}},
        {"short\nline two is rather long indeed\n", Split::lines, {"short", "line two is", "rather long", "indeed"}},
        {"end. Of it all; it goes on", Split::paragraphs, {"end. Of it all;", "it goes on"}},
        // a line break inside a paragraph is white space like any other
        {"one two\nthree four five", Split::paragraphs, {"one two\nthree", "four five"}},
        {"abcdefghijklmnopqrstuvwxyz", Split::lines, {"abcdefghijklmnop", "qrstuvwxyz"}},
        // never inside a character
        {"a" + e + e + e + e + e + e + e + e + e + e, Split::lines, {"a" + e + e + e + e + e + e + e, e + e + e}},
        // what ends within the bound is not cut
        {"One two three.\n\nFour five six.", Split::paragraphs, {"One two three.", "Four five six."}},
        {"sixteen bytes ok\nnext", Split::lines, {"sixteen bytes ok", "next"}},
        // a blank line holds at most 16 blanks
        {"One.\n" + std::string(16, ' ') + "\nTwo.", Split::paragraphs, {"One.", "Two."}},
        {"One two\n" + std::string(17, ' ') + "\nTwo.", Split::paragraphs, {"One two", "Two."}},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece :
             {std::size_t(1), std::size_t(2), std::size_t(5), std::size_t(16), std::size_t(17), std::size_t(100)})
            EXPECT_EQ(utterances(c.text, c.split, 16, piece), c.expected) << c.text << ", " << piece << " at a time";
    }
}

TEST(UtteranceBounds, WithoutABoundAnUtteranceEndsOnlyWhereTheTextSays) {
    const std::string words(100000, 'w');
    EXPECT_EQ(utterances(words + "\nnext", Split::lines, UtteranceBounds::unbounded, 4096),
              (std::vector<std::string>{words, "next"}));
    EXPECT_EQ(utterances("a\n" + std::string(100, ' ') + "\nb", Split::paragraphs, UtteranceBounds::unbounded, 7),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(utterances("a\nb\n\n", Split::whole, 1, 1), std::vector<std::string>{"a\nb"});
}

}  // namespace
