#include "ListenerLexicon.h"

#include <cstddef>

namespace vantrel {

namespace ListenerLexicon {
namespace data {
// The lines of ListenerLexicon.txt, sorted by their bytes (ListenerLexiconData.cpp.in).
extern const char text[];
extern const std::size_t size;
}  // namespace data

std::optional<std::string_view> find(std::string_view word) {
    const std::string_view lines(data::text, data::size);
    // lo and hi stand at the starts of lines; the word, if listed, lies between.
    std::size_t lo = 0, hi = lines.size();
    while (lo < hi) {
        std::size_t start = lo + (hi - lo) / 2;
        while (start > lo && lines[start - 1] != '\n') --start;
        std::size_t end = lines.find('\n', start);
        if (end == std::string_view::npos) end = lines.size();
        const std::string_view line = lines.substr(start, end - start);
        const std::size_t blank = line.find(' ');
        const std::string_view key = line.substr(0, blank);
        if (key == word) return blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
        if (key < word)
            lo = end + 1;
        else
            hi = start;
    }
    return std::nullopt;
}

}  // namespace ListenerLexicon

}  // namespace vantrel
