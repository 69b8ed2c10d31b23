#pragma once
// The pronunciation lexicon of the reading for listeners: the words that the
// letter-to-sound rules get wrong and a desktop says, one entry a line in
// ListenerLexicon.txt ("word PH ON EMES"), compiled into the core. Looked up
// where it lies, by halving: nothing to build, nothing to read at run time.
#include <optional>
#include <string_view>

namespace vantrel {

namespace ListenerLexicon {

// The phonemes of a word (lower case, as the reading gives it), parted by
// blanks; nothing when the lexicon does not have it.
std::optional<std::string_view> find(std::string_view word);

}  // namespace ListenerLexicon

}  // namespace vantrel
