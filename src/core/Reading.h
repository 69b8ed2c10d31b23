#pragma once
// The two readings of a text: the one --phonemes and --render keep byte for
// byte, and the one for listeners. Each is a way from text to clauses and a
// lexicon in front of the letter-to-sound rules.
#include <string_view>
#include <vector>

#include "G2P.h"
#include "SpokenText.h"
#include "TextNorm.h"

namespace vantrel {

namespace Reading {

// Clauses of a text, offsets in it; a clause is read the same whatever
// follows the token that closes it.
using Parse = std::vector<TextNorm::Clause> (*)(std::string_view text);

Parse parser(SpeakOptions::Reading reading);
G2P::Lexicon lexicon(SpeakOptions::Reading reading);

}  // namespace Reading

}  // namespace vantrel
