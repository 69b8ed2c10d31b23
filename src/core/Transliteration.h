#pragma once
// Letters of every script as plain Latin letters, for the letter-to-sound
// rules, and the names of pictographs, by ICU.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel {

namespace Transliteration {

// An approximate reading in the letters a to z: "café" -> "cafe", "Ångström"
// -> "Angstrom", "Привет" -> "Privet", "日本語" -> "ri ben yu". Case is
// kept; what has no Latin form is left out.
std::string toAscii(std::string_view text);

// The Unicode name of a code point in lower case ("grinning face"); empty
// when it has none.
std::string characterName(std::uint32_t codePoint);

}  // namespace Transliteration

}  // namespace vantrel
