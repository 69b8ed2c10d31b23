#pragma once
// Small Unicode toolkit over UTF-8 strings, backed by ICU: user-perceived
// characters (extended grapheme clusters), character classes taken from a
// character's first code point, full case mappings and input sanitising.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Unicode {

// True when every byte is below 0x80.
bool isAscii(std::string_view text);
bool isValidUtf8(std::string_view text);
// Replaces every ill-formed UTF-8 sequence by U+FFFD; valid text is returned unchanged.
std::string sanitize(std::string_view text);

// Splits valid UTF-8 text into extended grapheme clusters (views into text),
// replacing the contents of out. "\r\n" is one cluster.
void graphemes(std::string_view text, std::vector<std::string_view>& out);
std::vector<std::string_view> graphemes(std::string_view text);
// Number of extended grapheme clusters.
std::size_t length(std::string_view text);

// Classes of a character (a grapheme cluster), from its first code point.
bool isWhiteSpace(std::string_view ch);
bool isAlphabetic(std::string_view ch);
bool isNumeric(std::string_view ch);  // Numeric_Type other than none
// The whole-number value of a one-code-point character (none for "½" or "a").
std::optional<std::int64_t> numericValue(std::string_view ch);
// One code point with the Uppercase property, or unchanged by upper-casing and cased.
bool isUppercase(std::string_view ch);

// Full (not per-character simple) case mappings in the root locale:
// toUpper("ß") is "SS", toLower("İ") is "i̇".
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
// Removes White_Space code points (blanks, tabs, line breaks, ...) from both ends.
std::string trim(std::string_view text);

}  // namespace Unicode
