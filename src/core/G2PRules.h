#pragma once
// The letter-to-sound rule table, shared by the engine and its tests.
#include <span>
#include <string_view>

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

}  // namespace G2P
