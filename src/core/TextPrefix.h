#pragma once
// The start of a long text, for callers that need only as much of it as
// they can use (an hour of speech, two lines of transcription): a prefix
// ends where a word ends, so the words before the cut read as they do in
// the whole text.
#include <cstddef>
#include <string_view>

namespace TextPrefix {

// The end of a prefix of about size bytes: at the next white space, or, in a
// word without end, at the next character.
std::size_t end(std::string_view text, std::size_t size);

}  // namespace TextPrefix
