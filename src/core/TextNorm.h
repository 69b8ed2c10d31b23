#pragma once
// Text normaliser: raw text to clauses of normalised words, numbers read out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TextNorm {

struct Word {
    std::string w;       // lower-case word text, never empty
    bool spell = false;  // spelled letter by letter instead of pronounced
};

struct Clause {
    std::vector<Word> words;  // never empty, in text order
    char end = '.';           // '.', '!', '?' or ','
};

std::vector<Clause> parse(std::string_view text);
std::string numberToWords(std::string_view text);
std::string intToWords(std::int64_t n);

}  // namespace TextNorm
