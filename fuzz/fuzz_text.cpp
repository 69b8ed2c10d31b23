// Arbitrary bytes, valid UTF-8 or not, through the normaliser and the
// letter-to-sound converter.
#include <cstdint>
#include <string_view>

#include "G2P.h"
#include "TextNorm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto clauses = TextNorm::parse(text);
    for (const auto& clause : clauses) {
        if (clause.words.empty()) __builtin_trap();
        for (const auto& word : clause.words)
            if (word.w.empty() || word.at + word.length > text.size() || word.length == 0) __builtin_trap();
        if (clause.beginAt > clause.words.front().at || clause.endAt > text.size()) __builtin_trap();
    }
    const auto phonemes = G2P::convert(text);
    if (phonemes.size() != clauses.size()) __builtin_trap();
    for (const auto& clause : phonemes) {
        if (!clause.phonemes.empty() && (clause.phonemes.front() == "_" || clause.phonemes.back() == "_"))
            __builtin_trap();
    }
    return 0;
}
