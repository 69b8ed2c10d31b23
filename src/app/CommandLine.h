#pragma once
// The process arguments and the flags read from them, shared by the
// executable and the Qt module.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "SynthParams.h"

namespace CommandLine {

// Stores the arguments once, each read as UTF-8 (invalid bytes become U+FFFD).
void setArgs(int argc, char** argv);
const std::vector<std::string>& args();

// The argument after the first occurrence of name, or nothing.
std::optional<std::string> flagValue(std::string_view name);

// The voice named by --preset (stock voices only), or the default voice.
// An unknown name prints the "unknown preset" line and ends the process with 1.
SynthParams paramsFromFlags();

// One line on standard output; headless modes never write to standard error.
void printLine(std::string_view line);
[[noreturn]] void exitProcess(int status);

}  // namespace CommandLine

// The entry point the executable looks up in the Qt module.
enum class GuiMode : int { window = 0, snapshot = 1 };
using GuiRunFunction = int (*)(int mode, int argc, char** argv);
inline constexpr const char* guiRunSymbol = "vantrel_gui_run";
