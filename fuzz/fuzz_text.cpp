// Arbitrary bytes, valid UTF-8 or not, through both readings (the first
// version's normaliser and the reading for listeners) and the letter-to-sound
// converter.
#include <cstdint>
#include <string_view>
#include <vector>

#include "G2P.h"
#include "ListenerText.h"
#include "TextNorm.h"

using namespace vantrel;

namespace {

// Traps unless each clause has words, each word has text and a non-empty stretch inside the input,
// and the clause starts no later than its first word. Offsets count bytes of the input as given.
void checkClauses(const std::vector<TextNorm::Clause>& clauses, std::string_view text) {
    for (const auto& clause : clauses) {
        // Tested first, because front() below is undefined on an empty vector.
        if (clause.words.empty()) __builtin_trap();
        for (const auto& word : clause.words)
            if (word.w.empty() || word.at + word.length > text.size() || word.length == 0) __builtin_trap();
        if (clause.beginAt > clause.words.front().at || clause.endAt > text.size()) __builtin_trap();
    }
}

// Phoneme clauses must match text clauses in number, even where a clause yields no phonemes. "_"
// may stand between phonemes but not at either edge.
void checkPhonemes(const std::vector<PhonemeClause>& phonemes, std::size_t clauses) {
    if (phonemes.size() != clauses) __builtin_trap();
    for (const auto& clause : phonemes) {
        if (!clause.phonemes.empty() && (clause.phonemes.front() == "_" || clause.phonemes.back() == "_"))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto clauses = TextNorm::parse(text);
    checkClauses(clauses, text);
    // This overload takes the raw text, so the count also checks that it splits clauses as
    // TextNorm::parse() does.
    checkPhonemes(G2P::convert(text), clauses.size());
    const auto listener = ListenerText::parse(text);
    checkClauses(listener, text);
    checkPhonemes(G2P::convert(listener, G2P::Lexicon::listener), listener.size());
    return 0;
}
