#pragma once
// The reading for listeners: raw text to clauses of words as a listener
// expects them read, for screen readers and --say. Numbers with their signs,
// units, currencies, times, years, ordinals, fractions, ranges and versions;
// letters with digits ("F10"); abbreviations; addresses read by their parts;
// words in capitals read as words when they can be pronounced; every script
// in Latin letters; pictographs by their names.
//
// Clauses are read on their own: what a clause says depends on its own
// tokens only, so the clauses that close before any cut at white space come
// out the same whether the text ends there or goes on, and reading can
// resume right after any clause (at its endAt).
#include <string_view>
#include <vector>

#include "TextNorm.h"

namespace vantrel {

namespace ListenerText {

// As TextNorm::parse: words with the bytes of text they were read from (the
// words of one token share its bytes), clause ends and spans.
std::vector<TextNorm::Clause> parse(std::string_view text);

}  // namespace ListenerText

}  // namespace vantrel
