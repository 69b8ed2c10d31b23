#include "UtteranceBounds.h"

namespace UtteranceBounds {

namespace {

bool spaceInLine(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<Range> next(std::string_view text, std::size_t from, Split split, bool endOfInput) {
    if (from >= text.size()) return std::nullopt;
    if (split == Split::whole) {
        if (!endOfInput) return std::nullopt;
        return Range{from, text.size(), text.size()};
    }
    for (std::size_t at = text.find('\n', from); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        if (split == Split::lines) return Range{from, at, at + 1};
        // A blank line: only spaces before the next line feed.
        std::size_t k = at + 1;
        while (k < text.size() && spaceInLine(text[k])) ++k;
        if (k < text.size() && text[k] == '\n') return Range{from, at, k + 1};
    }
    if (!endOfInput) return std::nullopt;
    return Range{from, text.size(), text.size()};
}

bool blank(std::string_view text) {
    for (char c : text)
        if (!spaceInLine(c) && c != '\n') return false;
    return true;
}

}  // namespace UtteranceBounds
