#pragma once
// The one way a whole number is written wherever one is read from a person
// or a protocol (the command line, the speech service's settings): an
// optional sign, then ASCII digits. Nothing else is part of it, not even a
// blank, so "+5" and "-0" are numbers and "+-5", " 5" and "5.0" are not.
// Header-only, as the speech service module has no other use for the core.
#include <charconv>
#include <optional>
#include <string_view>

namespace vantrel {

// The number text stands for, when it is one from lowest to highest.
inline std::optional<int> wholeNumber(std::string_view text, int lowest, int highest) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    long long magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    const long long value = negative ? -magnitude : magnitude;
    if (value < lowest || value > highest) return std::nullopt;
    return int(value);
}

}  // namespace vantrel
