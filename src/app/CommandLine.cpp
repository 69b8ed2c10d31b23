#include "CommandLine.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "PrintablePath.h"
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

// A whole number from -100 to 100, written plainly: digits with an optional sign.
std::optional<int> prosodyValue(std::string_view typed) {
    if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    if (typed.empty() || error != std::errc() || end != typed.data() + typed.size() || value < -100 || value > 100)
        return std::nullopt;
    return value;
}

// The options of --say and --say-file; the first problem found is kept.
void parseSpeech(const Arguments& args, CommandLine& command) {
    CommandLine::Speech& speech = command.speech;
    const auto refuse = [&](std::string problem) {
        if (command.problem.empty()) command.problem = std::move(problem);
    };
    const auto valueOf = [&](std::string_view flag, std::string_view what) -> std::optional<std::string> {
        if (!args.find(flag)) return std::nullopt;
        auto value = args.flagValue(flag);
        if (!value) refuse(std::string(flag) + " needs " + std::string(what));
        return value;
    };
    speech.out = valueOf("--out", "a path, or - for standard output");
    if (const auto voice = valueOf("--voice", "a voice name")) speech.voice = Unicode::sanitize(*voice);
    for (const auto& [flag, field] : {std::pair{"--rate", &Prosody::rate}, std::pair{"--pitch", &Prosody::pitch},
                                      std::pair{"--volume", &Prosody::volume}}) {
        const auto typed = valueOf(flag, "a whole number from -100 to 100");
        if (!typed) continue;
        if (const auto value = prosodyValue(*typed))
            speech.prosody.*field = *value;
        else
            refuse(std::string(flag) + " takes a whole number from -100 to 100, not \"" + printablePath(*typed) + "\"");
    }
    speech.raw = args.find("--raw").has_value();
    speech.ssml = args.find("--ssml").has_value();
    speech.lines = args.find("--lines").has_value();
    if (speech.raw && !speech.out) refuse("--raw needs --out: the sound server takes no raw samples from here");
}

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
    if (args.find("--say") || args.find("--say-file")) {
        // The text of --say, or else the path of --say-file.
        const bool file = !args.find("--say");
        command.mode = file ? Mode::sayFile : Mode::say;
        if (const auto value = file ? args.flagValue("--say-file") : args.flagText("--say"))
            (file ? command.path : command.text) = *value;
        else
            command.problem = file ? "--say-file needs a path, or - for standard input" : "--say needs a text";
        parseSpeech(args, command);
        return command;
    }
    if (args.find("--voices")) {
        command.mode = Mode::voices;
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
