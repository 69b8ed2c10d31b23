#pragma once
// The start of a long text, for callers that need only as much of it as
// they can use (an hour of speech, two lines of transcription): a prefix
// ends where a word ends, so the words before the cut read as they do in
// the whole text.
#include <cstddef>
#include <string_view>

namespace vantrel {

namespace TextPrefix {

// Past this many bytes without white space a word counts as one without end.
constexpr std::size_t longestWord = 4096;

// The end of a prefix of about size bytes: at the next white space if that
// comes within longestWord bytes, else, in a word without end, at the next
// character.
std::size_t end(std::string_view text, std::size_t size);

}  // namespace TextPrefix

}  // namespace vantrel
