/*
 * Finds a cut at or after size that splits no word or, in an overlong word, no UTF-8 code point.
 */
#include "TextPrefix.h"

namespace vantrel {

namespace TextPrefix {

std::size_t end(std::string_view text, std::size_t size) {
    if (size >= text.size()) return text.size();
    const std::size_t space = text.find_first_of(" \t\n\r", size);
    if (space != std::string_view::npos && space - size < longestWord) return space;
    // Size may fall inside a code point, whose trail bytes (10xxxxxx) are stepped over.
    std::size_t end = size;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end;
}

}  // namespace TextPrefix

}  // namespace vantrel
