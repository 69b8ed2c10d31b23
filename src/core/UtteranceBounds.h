#pragma once
// Where a text divides into utterances, the units the engine renders one at
// a time: paragraphs (parted by a blank line), lines, or the whole text.
#include <cstddef>
#include <optional>
#include <string_view>

namespace UtteranceBounds {

enum class Split { paragraphs, lines, whole };

struct Range {
    std::size_t begin = 0, end = 0;  // the utterance's bytes
    std::size_t next = 0;            // where the search for the one after goes on
};

// The next utterance of text at or after from. When more text may still come
// (endOfInput false) only an utterance whose end has arrived is returned;
// nothing when there is none (yet).
std::optional<Range> next(std::string_view text, std::size_t from, Split split, bool endOfInput);

// True when the bytes hold nothing but white space.
bool blank(std::string_view text);

}  // namespace UtteranceBounds
