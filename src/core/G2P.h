#pragma once
// Letter-to-sound conversion: text to phoneme clauses through the exception
// lexicon, the context-sensitive rule table or letter-by-letter spelling.
#include <string>
#include <string_view>
#include <vector>

#include "TextNorm.h"

namespace vantrel {

// Where a word of a clause stands among its symbols and in the text.
struct WordSpan {
    std::size_t first = 0;           // index of its first symbol; of the next one when it yields none
    std::size_t at = 0, length = 0;  // the bytes of the text it was read from
};

struct PhonemeClause {
    std::vector<std::string> phonemes;  // symbols in spoken order, "_" between words
    char end = '.';                     // the character that closed the clause
    std::vector<WordSpan> words;        // one per word, in order
    std::size_t beginAt = 0;            // byte offset of the token of its first word
    std::size_t endAt = 0;              // byte offset just past the punctuation that closed it
};

namespace G2P {

// The words with pronunciations of their own: the 22 of --phonemes and
// --render, or with them those of the reading for listeners (ListenerLexicon).
enum class Lexicon { plain, listener };

std::vector<PhonemeClause> convert(std::string_view text);
// The same for clauses already read from a text (TextNorm::parse or ListenerText::parse).
std::vector<PhonemeClause> convert(const std::vector<TextNorm::Clause>& clauses, Lexicon lexicon = Lexicon::plain);
std::vector<std::string> wordToPhonemes(std::string_view word, Lexicon lexicon = Lexicon::plain);
std::vector<std::string> spellWord(std::string_view word);

}  // namespace G2P

}  // namespace vantrel
