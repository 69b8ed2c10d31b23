#pragma once
// Numbers as a listener hears them read: cardinals with every scale a 64-bit
// number reaches, ordinals, years, digits one by one, decimals and the names
// of fractions' denominators. Every word is a view of a constant string.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vantrel {

namespace NumberWords {

using Words = std::vector<std::string_view>;

// The number words below a hundred, which both readings share.
inline constexpr std::array<std::string_view, 20> ones = {
    "zero", "one",    "two",    "three",    "four",     "five",    "six",     "seven",     "eight",    "nine",
    "ten",  "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
inline constexpr std::array<std::string_view, 10> tens = {"",      "",      "twenty",  "thirty", "forty",
                                                          "fifty", "sixty", "seventy", "eighty", "ninety"};

// The value of a run of ASCII digits; nothing when it is empty, holds
// anything else or does not fit in 64 bits.
std::optional<std::uint64_t> value(std::string_view digits);

// 1234 -> one thousand two hundred thirty four.
void cardinal(std::uint64_t n, Words& out);
// Each digit by its name: "007" -> zero zero seven.
void digits(std::string_view digits, Words& out);
// A run of digits as a listener expects it: by its value, or digit by digit
// when it has a leading zero or is too long for a value.
void integer(std::string_view digits, Words& out);
// 21 -> twenty first.
void ordinal(std::uint64_t n, Words& out);
// 1999 -> nineteen ninety nine, 1905 -> nineteen oh five, 2008 -> two
// thousand eight, 2024 -> twenty twenty four.
void year(std::uint64_t y, Words& out);
// "3" -> point three: the digits after a decimal point.
void fraction(std::string_view digits, Words& out);
// The last word in its plural, for decades: nineteen ninety -> nineteen
// nineties. False when that word has none.
bool pluralizeLast(Words& out);
// The last word as an ordinal: four -> fourth.
void ordinalizeLast(Words& out);
// The name of a denominator: 2 -> half or halves, 4 -> quarter(s), else the ordinal.
void denominator(std::uint64_t n, bool plural, Words& out);

}  // namespace NumberWords

}  // namespace vantrel
