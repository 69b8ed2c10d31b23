#pragma once
// The spoken words of the speech service's symbolic key names (KEY): the
// modifier prefixes ("shift_", "control_alt_", ...) and named keys
// ("enter", "kp-enter", "f12", "prior", ...). A single-character key is read
// as that character; see MessageText.
#include <optional>
#include <string_view>

namespace Speechd {

// The words for a named key (not a single character), or nothing when it
// has no entry: then its name is read with its dashes as spaces.
std::optional<std::string_view> keyWords(std::string_view name);

}  // namespace Speechd
