#pragma once
// Paths are bytes, used exactly as given; this is how a message shows one.
#include <string>
#include <string_view>

namespace vantrel {

// The path's bytes as they are, except that each byte of a control character
// (C0, DEL, C1) or of a sequence that is not UTF-8 appears as \xHH: a path can
// neither break a message line nor steer the terminal. Ordinary paths come
// out unchanged.
std::string printablePath(std::string_view path);

}  // namespace vantrel
