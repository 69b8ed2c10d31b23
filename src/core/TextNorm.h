#pragma once
// Text normaliser: raw text to clauses of normalised words, numbers read out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

namespace TextNorm {

struct Word {
    std::string w;       // lower-case word text, never empty
    bool spell = false;  // spelled letter by letter instead of pronounced
    // Bytes of the text the word was read from: from its first to its last
    // kept character. The words of one number share the number's bytes.
    std::size_t at = 0, length = 0;
};

struct Clause {
    std::vector<Word> words;  // never empty, in text order
    char end = '.';           // '.', '!', '?' or ','
    std::size_t beginAt = 0;  // byte offset of the token its first word stands in, quotes and all
    std::size_t endAt = 0;    // byte offset just past the punctuation that closed it
};

// Tokens are parted by white space and by the characters that stand for a
// gap without being white space: the other controls and ZERO WIDTH SPACE.
std::vector<Clause> parse(std::string_view text);
std::string numberToWords(std::string_view text);
std::string intToWords(std::int64_t n);

}  // namespace TextNorm

}  // namespace vantrel
