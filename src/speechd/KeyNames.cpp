#include "KeyNames.h"

#include <array>
#include <utility>

namespace Speechd {

namespace {

// Only the names whose words are not the name with its dashes as spaces.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> table{{
    {"double-quote", "double quote"},
    {"prior", "page up"},
    {"next", "page down"},
    {"backspace", "back space"},
    {"window", "windows key"},
}};

}  // namespace

std::optional<std::string_view> keyWords(std::string_view name) {
    for (const auto& [key, words] : table)
        if (key == name) return words;
    return std::nullopt;
}

}  // namespace Speechd
