#include "CommandLine.h"

#include <string_view>
#include <vector>

#include "Unicode.h"

namespace {

class Arguments {
public:
    Arguments(int argc, char** argv) {
        for (int i = 0; i < argc; ++i) m_args.emplace_back(argv[i] ? argv[i] : "");
    }

    std::size_t size() const { return m_args.size(); }
    std::string_view operator[](std::size_t i) const { return m_args[i]; }

    // The position of the first argument equal to name.
    std::optional<std::size_t> find(std::string_view name) const {
        for (std::size_t i = 0; i < m_args.size(); ++i)
            if (m_args[i] == name) return i;
        return std::nullopt;
    }

    // The argument after the first occurrence of name, as bytes.
    std::optional<std::string> flagValue(std::string_view name) const {
        const auto at = find(name);
        if (!at || *at + 1 >= m_args.size()) return std::nullopt;
        return std::string(m_args[*at + 1]);
    }

    // The same, read as text.
    std::optional<std::string> flagText(std::string_view name) const {
        const auto value = flagValue(name);
        return value ? std::optional(Unicode::sanitize(*value)) : std::nullopt;
    }

private:
    std::vector<std::string_view> m_args;
};

}  // namespace

CommandLine CommandLine::parse(int argc, char** argv) {
    const Arguments args(argc, argv);
    CommandLine command;
    if (const auto text = args.flagText("--phonemes")) {
        command.mode = Mode::phonemes;
        command.text = *text;
        return command;
    }
    if (const auto at = args.find("--render"); at && *at + 2 < args.size()) {
        command.mode = Mode::render;
        command.text = Unicode::sanitize(args[*at + 1]);
        command.path = std::string(args[*at + 2]);
        command.preset = args.flagText("--preset");
        return command;
    }
    if (const auto path = args.flagValue("--snapshot")) {
        command.mode = Mode::snapshot;
        command.path = *path;
        command.preset = args.flagText("--preset");
        command.snapshotText = args.flagText("--text");
        return command;
    }
    // --help and --version only stand in for the window, as GNU tools do.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help") command.mode = Mode::help;
        if (args[i] == "--version") command.mode = Mode::version;
        if (command.mode != Mode::window) break;
    }
    return command;
}
