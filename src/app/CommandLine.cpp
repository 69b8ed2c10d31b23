/*
 * Turns the process arguments into one CommandLine value by two routes. CommandLine::parse() first
 * tries the loose modes, which look up their flags through Arguments and ignore whatever else is
 * there. If none fits and an argument names --say, --say-file or --voices, StrictReader walks the
 * arguments from left to right, matches them against the options table, stores them through take()
 * and then checks the combination. Trouble is reported as text in problem, which also serves as
 * the reader's state: once it is set, reading stops and later refusals are dropped.
 */
#include "CommandLine.h"

#include <string_view>
#include <vector>

#include "PrintablePath.h"
#include "Prosody.h"
#include "Unicode.h"
#include "WholeNumber.h"

namespace vantrel {

namespace {

// Holds views into argv, not copies, so argv must outlive it. A null entry reads as an empty
// argument, and index 0 is the program name.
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
        // A name in last place has no value and counts as absent, so parse() moves on to the next
        // mode.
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

// The options a strict reading knows: those of --say, --say-file and
// --voices, and those of the other modes, which it refuses by name.
enum class Scope { mode, speech, information, otherModes };

struct Option {
    std::string_view name;
    const char* value;  // what its value is ("--out needs a path, ..."); null for a flag
    Scope scope;
};

// The same words serve the table's "needs ..." message and the "takes ..." message for a value out
// of range.
constexpr const char* number = Prosody::scale;

constexpr Option options[] = {
    {"--say", "a text", Scope::mode},           {"--say-file", "a path, or - for standard input", Scope::mode},
    {"--voices", nullptr, Scope::mode},         {"--out", "a path, or - for standard output", Scope::speech},
    {"--raw", nullptr, Scope::speech},          {"--voice", "a voice name", Scope::speech},
    {"--rate", number, Scope::speech},          {"--pitch", number, Scope::speech},
    {"--volume", number, Scope::speech},        {"--ssml", nullptr, Scope::speech},
    {"--lines", nullptr, Scope::speech},        {"--exact", nullptr, Scope::speech},
    {"--live", nullptr, Scope::speech},         {"--reading", "plain or full", Scope::speech},
    {"--help", nullptr, Scope::information},    {"--version", nullptr, Scope::information},
    {"--phonemes", nullptr, Scope::otherModes}, {"--render", nullptr, Scope::otherModes},
    {"--snapshot", nullptr, Scope::otherModes}, {"--preset", nullptr, Scope::otherModes},
    {"--text", nullptr, Scope::otherModes},
};

// Names match whole, so an abbreviation such as --vol is unknown. The result points into the
// static table, so it stays valid and two results can be compared by address.
const Option* findOption(std::string_view name) {
    for (const Option& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

// Reads the arguments of --say, --say-file and --voices from left to right;
// the first problem ends the reading.
class StrictReader {
public:
    // Keeps references only: both arguments must outlive the reader, and results go straight into
    // command.
    StrictReader(const Arguments& args, CommandLine& command) : m_args(args), m_command(command) {}

    void read() {
        for (std::size_t i = 1; i < m_args.size() && ok(); ++i) {
            const std::string_view arg = m_args[i];
            // A lone "-" is only good as a value, for standard input or output. Here, where an
            // option is due, it is refused, as is an empty argument.
            if (!arg.starts_with("-") || arg == "-") {
                refuse("unexpected argument: " + printablePath(arg));
                break;
            }
            // Only the first "=" splits, so --say=a=b has the text "a=b". Without one, find()
            // gives npos and substr() returns the whole argument.
            const std::size_t equals = arg.find('=');
            const std::string_view name = arg.substr(0, equals);
            const Option* option = findOption(name);
            if (!option) {
                refuse("unknown option: " + printablePath(name));
                break;
            }
            if (option->scope == Scope::otherModes) {
                refuse(std::string(name) + " does not apply to --say, --say-file or --voices");
                break;
            }
            if (option->scope == Scope::information) {
                // As GNU tools do: help or version, and nothing else runs.
                m_command.mode = name == "--help" ? CommandLine::Mode::help : CommandLine::Mode::version;
                // Skips checkTogether(), so --raw --help shows the help although --raw alone would
                // be refused. A problem further left would already have ended the loop.
                return;
            }
            std::string_view value;
            if (!option->value) {
                // Tests for the sign, not for a value, so "--raw=" is refused too.
                if (equals != std::string_view::npos) refuse(std::string(name) + " takes no value");
            } else if (equals != std::string_view::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < m_args.size()) {
                // Takes the next argument whatever it looks like, and the increment keeps the loop
                // from reading it again as an option: --say --raw speaks "--raw".
                value = m_args[++i];
            } else {
                refuse(std::string(name) + " needs " + option->value);
            }
            if (ok()) take(*option, value);
        }
        if (ok()) checkTogether();
    }

private:
    bool ok() const { return m_command.problem.empty(); }
    void refuse(std::string problem) {
        // The first problem stays. --voices --raw without --out fails two tests in
        // checkTogether(), and the message is the one about --voices.
        if (ok()) m_command.problem = std::move(problem);
    }

    void take(const Option& option, std::string_view value) {
        CommandLine::Speech& speech = m_command.speech;
        const std::string_view name = option.name;
        if (option.scope == Scope::mode) {
            const auto mode = name == "--say"        ? CommandLine::Mode::say
                              : name == "--say-file" ? CommandLine::Mode::sayFile
                                                     : CommandLine::Mode::voices;
            // Compares table entries by address, so repeating one mode is allowed: --say a --say b
            // speaks "b", while --say a --voices is refused.
            if (m_mode && m_mode != &option)
                refuse(std::string(m_mode->name) + " and " + std::string(name) + " cannot be combined");
            m_mode = &option;
            m_command.mode = mode;
        }
        // Keeps the first such option, so that a refusal beside --voices can name it.
        if (option.scope == Scope::speech && !m_speechOption) m_speechOption = &option;

        if (name == "--say") {
            m_command.text = Unicode::sanitize(value);
        } else if (name == "--say-file") {
            m_command.path = std::string(value);
        } else if (name == "--out") {
            // An empty path can come from "--out=" or from an empty argument after --out.
            if (value.empty()) refuse("--out needs " + std::string(option.value));
            speech.out = std::string(value);
        } else if (name == "--voice") {
            speech.voices.push_back(Unicode::sanitize(value));
        } else if (name == "--rate" || name == "--pitch" || name == "--volume") {
            // Nothing comes back for a value that is no whole number or lies outside the limits.
            // Otherwise the nested conditional below selects the field itself, so one assignment
            // serves all three options.
            const auto level = wholeNumber(value, Prosody::lowest, Prosody::highest);
            if (!level)
                refuse(std::string(name) + " takes " + number + ", not \"" + printablePath(value) + "\"");
            else
                (name == "--rate"    ? speech.prosody.rate
                 : name == "--pitch" ? speech.prosody.pitch
                                     : speech.prosody.volume) = *level;
        } else if (name == "--reading") {
            if (value == "plain")
                speech.reading = SpeakOptions::Reading::plain;
            else if (value == "full")
                speech.reading = SpeakOptions::Reading::full;
            else
                refuse("--reading takes plain or full, not \"" + printablePath(value) + "\"");
        } else if (name == "--exact" || name == "--live") {
            speech.rendering = name == "--exact" ? SpeakOptions::Rendering::exact : SpeakOptions::Rendering::live;
        } else {
            // This branch also runs for --voices, which matches none of the names. With |= a flag
            // set earlier survives that, where plain assignment would clear it.
            speech.raw |= name == "--raw";
            speech.ssml |= name == "--ssml";
            speech.lines |= name == "--lines";
        }
    }

    // What only the whole command line shows.
    void checkTogether() {
        // With --out --say, parse() saw --say and chose this reader, but --say was then consumed
        // as the path of --out.
        if (!m_mode) {
            // --say, --say-file or --voices stood only as another option's value.
            refuse("no mode: --say, --say-file or --voices");
            return;
        }
        if (m_command.mode == CommandLine::Mode::voices && m_speechOption)
            refuse(std::string(m_speechOption->name) + " does not apply to --voices");
        if (m_command.speech.raw && !m_command.speech.out)
            refuse("--raw needs --out: the sound server takes no raw samples from here");
    }

    const Arguments& m_args;
    CommandLine& m_command;
    const Option* m_mode = nullptr;          // --say, --say-file or --voices
    const Option* m_speechOption = nullptr;  // the first option of --say and --say-file
};

// An argument that asks for --say, --say-file or --voices.
bool asksForStrictMode(std::string_view arg) {
    // --say is also the start of --say-file, so the name must end there or be followed by "=". The
    // size is tested first, which keeps the index in range.
    for (const std::string_view mode : {"--say", "--say-file", "--voices"})
        if (arg.starts_with(mode) && (arg.size() == mode.size() || arg[mode.size()] == '=')) return true;
    return false;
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
    // Both values must follow the flag: with --render at position 1 there must be at least four
    // arguments, since 1 + 2 < 4. With fewer, the later modes get their turn.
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
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The mode may stand anywhere. The reader starts again from the first argument, so in
        // --raw --out a --say hi the options before --say count too.
        if (asksForStrictMode(args[i])) {
            StrictReader(args, command).read();
            return command;
        }
    }
    // --help and --version only stand in for the window, as GNU tools do.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The loop breaks at the first match, so whichever of the two stands first wins.
        if (args[i] == "--help") command.mode = Mode::help;
        if (args[i] == "--version") command.mode = Mode::version;
        if (command.mode != Mode::window) break;
    }
    return command;
}

}  // namespace vantrel
