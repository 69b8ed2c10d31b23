#pragma once
// Where a text divides into utterances, the units the engine renders one at
// a time: paragraphs (parted by a blank line), lines, or the whole text.
#include <cstddef>
#include <limits>
#include <optional>
#include <string_view>

namespace vantrel {

namespace UtteranceBounds {

enum class Split { paragraphs, lines, whole };

struct Range {
    std::size_t begin = 0, end = 0;  // the utterance's bytes
    std::size_t next = 0;            // where the search for the one after goes on
};

// The most bytes of an utterance that --say and --say-file wait for: one
// whose end has not come within them is cut there, so that an endless line
// is spoken as it comes in bounded memory. About 700 words of prose, more
// than any ordinary paragraph holds.
constexpr std::size_t longestUtterance = 4096;
constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// The next utterance of text at or after from. When more text may still come
// (endOfInput false) only an utterance whose end has arrived is returned;
// nothing when there is none (yet). With paragraphs or lines, an utterance
// that has not ended within `longest` bytes is cut in them: after its last
// clause end (. , ! ? ; or : before white space), else at its last white
// space, else after `longest` bytes (between two characters). A blank line
// holds at most `longest` blanks. Where the cuts fall depends on the text
// alone, never on how it arrives.
std::optional<Range> next(std::string_view text, std::size_t from, Split split, bool endOfInput,
                          std::size_t longest = unbounded);

// True when the bytes hold nothing but white space.
bool blank(std::string_view text);

}  // namespace UtteranceBounds

}  // namespace vantrel
