#include "CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "Presets.h"
#include "Unicode.h"

namespace CommandLine {

namespace {
std::vector<std::string>& storage() {
    static std::vector<std::string> a;
    return a;
}
}  // namespace

void setArgs(int argc, char** argv) {
    auto& a = storage();
    a.clear();
    a.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) a.push_back(Unicode::sanitize(argv[i] ? argv[i] : ""));
}

const std::vector<std::string>& args() { return storage(); }

std::optional<std::string> flagValue(std::string_view name) {
    const auto& a = args();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != name) continue;
        if (i + 1 < a.size()) return a[i + 1];
        return std::nullopt;
    }
    return std::nullopt;
}

SynthParams paramsFromFlags() {
    const auto value = flagValue("--preset");
    if (!value) return SynthParams{};
    const std::string name = Unicode::toUpper(*value);
    if (const SynthParams* p = Presets::findStock(name)) return *p;

    std::string line = "unknown preset " + name + "; available: ";
    bool first = true;
    for (const auto& preset : Presets::stock()) {
        if (!first) line += ", ";
        line += preset.name;
        first = false;
    }
    printLine(line);
    exitProcess(1);
}

void printLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void exitProcess(int status) {
    // Skip static destructors: a headless mode may end with the Qt module
    // loaded, and its objects must not be torn down behind its back.
    std::fflush(stdout);
    std::_Exit(status);
}

}  // namespace CommandLine
