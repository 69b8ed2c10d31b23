#pragma once
// Letter-to-sound conversion: text to phoneme clauses through the exception
// lexicon, the context-sensitive rule table or letter-by-letter spelling.
#include <string>
#include <string_view>
#include <vector>

struct PhonemeClause {
    std::vector<std::string> phonemes;  // symbols in spoken order, "_" between words
    char end = '.';                     // the character that closed the clause
};

namespace G2P {

std::vector<PhonemeClause> convert(std::string_view text);
std::vector<std::string> wordToPhonemes(std::string_view word);
std::vector<std::string> spellWord(std::string_view word);

}  // namespace G2P
