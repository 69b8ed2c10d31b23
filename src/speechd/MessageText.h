#pragma once
// Turns a message from the server into the speech markup the engine reads:
// a text (SSML, with the server's marks) under the punctuation and spelling
// modes, or a single character, a key name or a sound icon's name.
//
// - Punctuation: the symbols of the mode are read by name; marks that end a
//   sentence or clause keep their pause after the name. Signs the engine's
//   reading for listeners reads with a number ("$5", "50%", "-5", "10:45")
//   are left to it there; pictographs are left out when no punctuation is read.
// - Spelling: every character is read on its own: letters spelled as the
//   lexicon spells them, digits one by one, symbols by name.
// - Capital letters, wherever letters are read one by one (characters, keys,
//   spelling): the word "capital" before them, or a raised pitch.
// Tags, marks included, pass unchanged; only the text between them changes.
#include <string>
#include <string_view>

#include "SpeechSettings.h"

namespace Speechd {

enum class MessageKind { text, character, key, soundIcon };

std::string engineMarkup(MessageKind kind, std::string_view body, const SpeechSettings& settings);

}  // namespace Speechd
