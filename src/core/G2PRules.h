#pragma once
// The letter-to-sound rule table and the context matchers, shared by the
// engine and its tests.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantrel {

namespace G2P {

// Rewrites the letters m into the phonemes p when the letters on the left fit
// the pattern l and those on the right fit r.
struct Rule {
    std::string_view l;  // left context, read right to left from the match
    std::string_view m;  // the letters consumed, never empty
    std::string_view r;  // right context
    std::string_view p;  // phoneme symbols separated by single blanks; empty when silent
};

// All rules in priority order: within one first letter, the earlier rule wins.
std::span<const Rule> rules();

// A word as the rules see it: one code per character (ASCII characters as
// themselves, others as 0x80 for a letter, 0x81 for a non-letter), with a
// blank at each end.
using Codes = std::span<const std::uint8_t>;

// Whether pattern[0..e] fits the characters left of position b, read leftwards.
bool matchLeft(Codes word, int b, std::string_view pattern, int e);
// Whether pattern[j..] fits the characters from position pos on, read rightwards.
bool matchRight(Codes word, int pos, std::string_view pattern, std::size_t j);

}  // namespace G2P

}  // namespace vantrel
