#include "UtteranceBounds.h"

namespace vantrel {

namespace UtteranceBounds {

namespace {

bool spaceInLine(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool space(char c) { return spaceInLine(c) || c == '\n'; }
bool clauseEnd(char c) { return c == '.' || c == ',' || c == '!' || c == '?' || c == ';' || c == ':'; }

// Where an utterance from `from` that has not ended by `limit` (text.size() >
// limit) is cut: the end of its bytes.
std::size_t cut(std::string_view text, std::size_t from, std::size_t limit) {
    std::size_t gap = from;
    for (std::size_t at = limit; at > from; --at) {
        if (!space(text[at])) continue;
        if (clauseEnd(text[at - 1])) return at;
        if (gap == from) gap = at;
    }
    if (gap > from) return gap;
    // One word of `longest` bytes: cut between two UTF-8 characters.
    std::size_t at = limit;
    while (at > from + 1 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::optional<Range> next(std::string_view text, std::size_t from, Split split, bool endOfInput, std::size_t longest) {
    if (from >= text.size()) return std::nullopt;
    if (split == Split::whole) {
        if (!endOfInput) return std::nullopt;
        return Range{from, text.size(), text.size()};
    }
    // An end counts where the utterance before it holds at most `longest`
    // bytes; once more than that has arrived without one, it is cut.
    const bool overlong = text.size() - from > longest;
    const std::size_t limit = overlong ? from + longest : text.size();
    bool undecided = false;  // a line feed whose next line may yet prove blank
    for (std::size_t at = text.find('\n', from); at != std::string_view::npos && at <= limit;
         at = text.find('\n', at + 1)) {
        if (split == Split::lines) return Range{from, at, at + 1};
        // A blank line: only spaces before the next line feed.
        std::size_t k = at + 1;
        while (k < text.size() && k - at <= longest && spaceInLine(text[k])) ++k;
        if (k < text.size() && text[k] == '\n') return Range{from, at, k + 1};
        undecided |= k == text.size() && !endOfInput;
    }
    if (undecided) return std::nullopt;
    if (overlong) {
        const std::size_t end = cut(text, from, limit);
        return Range{from, end, end};
    }
    if (!endOfInput) return std::nullopt;
    return Range{from, text.size(), text.size()};
}

bool blank(std::string_view text) {
    for (char c : text)
        if (!space(c)) return false;
    return true;
}

}  // namespace UtteranceBounds

}  // namespace vantrel
