// Entry point: parses the arguments, picks the mode and runs it. The
// headless modes use the core alone; the window and --snapshot live in the
// Qt module, loaded only when one of them is asked for.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Engine.h"
#include "G2P.h"
#include "ModuleEntry.h"
#include "OutputFile.h"
#include "Presets.h"
#include "PrintablePath.h"
#include "SampleStats.h"
#include "SayMode.h"
#include "StandardStreams.h"
#include "WavWriter.h"

namespace vantrel {
namespace {

// Turns one command line into one exit status. main parses the arguments, run picks a function by
// command.mode, and the returned number travels back to exitProcess, which can still turn it into
// 1 if standard output failed. The mode functions return instead of exiting, so their local
// objects are destroyed before the process ends. Phonemes, rendering and the usage text are
// produced here; speech and the voice list go to SayMode, and the window and snapshots go through
// guiMode and runGui into a module loaded at run time.
constexpr const char* version = VANTREL_VERSION;
// The status of a command line that cannot be understood, as GNU tools have it.
constexpr int usageStatus = 2;

// fmt must consume exactly one double. Text beyond 63 characters is cut, since snprintf keeps the
// last byte of buf for the terminator.
std::string format(const char* fmt, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

using StandardStreams::printLine;

// Returns 0 even if a line could not be written: printLine remembers the failure and exitProcess
// makes it status 1. Phonemes "a" and "b" print as "a b" followed by the clause end in brackets; a
// clause with no phonemes still gets its line, starting with the space before the bracket.
int phonemeMode(const std::string& text) {
    for (const PhonemeClause& clause : G2P::convert(text)) {
        std::string line;
        for (const std::string& symbol : clause.phonemes) {
            if (!line.empty()) line += ' ';
            line += symbol;
        }
        line += " [";
        line += clause.end;
        line += ']';
        printLine(line);
    }
    return 0;
}

// The voice --preset names, or the default voice; nothing for an unknown
// name, which has been refused then.
std::optional<SynthParams> voiceFromFlag(const std::optional<std::string>& preset) {
    if (!preset) return SynthParams{};
    if (const SynthParams* stock = Presets::findStockAnyCase(*preset)) return *stock;
    printLine(Presets::unknownPresetLine(*preset));
    return std::nullopt;
}

// Renders the whole text in memory before the path is written, so an unknown voice or a text that
// is too long leaves an existing file untouched.
int renderMode(const CommandLine& command) {
    const auto voice = voiceFromFlag(command.preset);
    if (!voice) return 1;
    // A WAV written to standard output stands alone there: no summary, and
    // errors go to standard error.
    const bool toStandardOutput = OutputFile::namesStandardOutput(command.path);
    const auto printMessage = toStandardOutput ? StandardStreams::printErrorLine : printLine;

    Engine engine;
    engine.setVoice(*voice);
    // A text over the limit comes back as a result to test, not as an exception, so the check
    // below must stay ahead of any use of the samples.
    const Engine::Rendering rendering =
        engine.render(command.text, Engine::TooLong::refuse, {.split = UtteranceBounds::Split::whole});
    if (rendering.result == Engine::Rendering::Result::tooLong) {
        // The conversion to double comes first, so the divisions keep their fraction until "%.0f"
        // rounds it. With 1000 samples a second, a limit of 600000 samples would read as 10
        // minutes.
        printMessage("error: the text is too long: one rendering is limited to " +
                     format("%.0f", double(Synth::maxSamples) / Synth::sampleRate / 60) + " minutes of audio");
        return 1;
    }
    const SampleStats stats = SampleStats::of(rendering.samples);
    const WavWriter::Result written = WavWriter::write(rendering.samples, command.path);
    // Holding back the message for a closed pipe does not make the run a success: the status is 1
    // either way.
    if (!written.ok) {
        // A reader that went away ends the run quietly.
        if (!(toStandardOutput && written.systemError == EPIPE))
            printMessage("error: " + printablePath(command.path) + ": " + written.error);
        return 1;
    }
    if (!toStandardOutput)
        printLine("wrote " + printablePath(command.path) + "  dur=" + format("%.2f", stats.duration) +
                  "s peak=" + format("%.3f", double(stats.peak)) + " rms=" + format("%.4f", stats.rms));
    return 0;
}

// The stock voices' names, as many to a line of the usage text as fit.
std::string stockVoiceLines() {
    // 24 spaces is the column where the option descriptions start in printUsage; the two have to
    // change together.
    const std::string indent(24, ' ');
    constexpr std::size_t width = 80;
    std::string lines, line = indent;
    const auto& stock = Presets::stock();
    for (std::size_t k = 0; k < stock.size(); ++k) {
        // The comma is joined to the name before the width is measured, so it cannot end up in
        // column 81.
        const std::string name = stock[k].name + (k + 1 < stock.size() ? "," : "");
        // The 1 is the space before the name. A line of 70 characters takes a name of 9 with its
        // comma, ending at exactly 80, while one of 10 starts a new line. The first test keeps a
        // name that is too wide by itself from leaving an empty line ahead of it.
        if (line.size() > indent.size() && line.size() + 1 + name.size() > width) {
            lines += line + "\n";
            line = indent;
        }
        line += (line.size() > indent.size() ? " " : "") + name;
    }
    // The loop stores a line only when the next name overflows it, so the last one is added here.
    // Its newline lets the following option start on its own line in the usage text.
    return lines + line + "\n";
}

// The figures and defaults in this text are written by hand, apart from the stock voice names; a
// change to a mode's options or exit statuses has to be repeated here.
void printUsage() {
    printLine(
        "usage: vantrel [--phonemes TEXT | --render TEXT PATH | --snapshot PATH]\n"
        "               [--preset NAME] [--text TEXT]\n"
        "       vantrel --say TEXT [options]\n"
        "       vantrel --say-file PATH [options]\n"
        "       vantrel --voices\n"
        "\n"
        "With no mode, opens the Vantrel window.\n"
        "\n"
        "  --phonemes TEXT       print the phoneme transcription, one line per clause\n"
        "  --render TEXT PATH    synthesise TEXT into the 16-bit mono WAV file PATH and\n"
        "                        print its duration, peak and RMS level\n"
        "  --snapshot PATH       draw the window into a 1240x880 PNG without showing it\n"
        "  --text TEXT           the text shown by --snapshot\n"
        "  --preset NAME         stock voice for --render and --snapshot (any case):\n" +
        stockVoiceLines() +
        "  --say TEXT            speak TEXT through the sound server\n"
        "  --say-file PATH       speak a file as it arrives; PATH - reads standard input\n"
        "    --out PATH          write WAV instead of playing; - streams it to standard\n"
        "                        output (RIFF and data sizes 0xFFFFFFFF there)\n"
        "    --raw               with --out: headerless 16-bit little-endian samples\n"
        "    --voice NAME        a stock or saved voice, any case (default CLASSIC)\n"
        "    --rate N  --pitch N  --volume N\n"
        "                        -100..100 (a sign and digits), 0 the voice as it is\n"
        "    --ssml              each paragraph (each line with --lines) is an SSML\n"
        "                        document\n"
        "    --lines             every line is an utterance (default: paragraphs)\n"
        "    --exact             each utterance exactly as --render renders it, started\n"
        "                        once it is whole (the default for --out FILE)\n"
        "    --live              audio as it is synthesised, at once (the default when\n"
        "                        playing or streaming: no --out, --out -, a pipe)\n"
        "    --reading full|plain full: numbers with units, abbreviations and the like\n"
        "                        read for listeners (default); plain: as --render reads\n"
        "  --voices              list the voices, one per line: stock, then saved\n"
        "  --help                show this help\n"
        "  --version             show the version\n"
        "\n"
        "--say, --say-file and --voices take only the options above: a value\n"
        "follows its option or is joined to it with \"=\" (--rate=50), and an option\n"
        "given twice keeps its last value. --phonemes, --render and --snapshot pass\n"
        "over arguments they do not use.\n"
        "\n"
        "--phonemes, --render and --snapshot print every line to standard output;\n"
        "errors begin with \"error: \". A WAV or PNG written to standard output itself\n"
        "stands alone there. --say, --say-file and --voices keep standard output for\n"
        "audio or the voice list and print errors, and nothing else, to standard error.\n"
        "Exit status: 0 on success; 1 on a failure (an unknown preset or voice, a file\n"
        "that cannot be read or written, no sound server, no display, out of memory);\n"
        "2 when the options of --say, --say-file or --voices cannot be understood.");
}

// Asks the kernel for the running binary because argv[0] may be a bare name or absent. A start
// through a symbolic link still yields the real executable's directory.
std::filesystem::path executableDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

// The Qt module sits beside the executable in the build tree and in
// <prefix>/<libdir>/vantrel when installed.
int runGui(const GuiRequest& request) {
    const auto dir = executableDir();
    // An executable in /usr/bin gives /usr/bin itself first, then /usr joined with the install
    // directory. VANTREL_INSTALL_LIBDIR must be relative, since joining an absolute path would
    // discard the prefix.
    const std::vector<std::filesystem::path> candidates = {
        dir / VANTREL_GUI_MODULE,
        dir.parent_path() / VANTREL_INSTALL_LIBDIR / VANTREL_GUI_MODULE,
    };
    // Stays "not found" only if neither candidate exists. A missing candidate does not overwrite
    // the reason an earlier one failed, but a later one that fails to load does.
    std::string failure = "not found";
    for (const auto& candidate : candidates) {
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) continue;
        // RTLD_NOW resolves the module's functions here, so a missing one becomes a load failure
        // with a reason instead of ending the run later at its first call.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            // dlerror may return null, which must not be assigned to a string.
            const char* why = dlerror();
            failure = why ? why : "could not be loaded";
            continue;
        }
        // The compiler cannot check this cast: the module's symbol must have exactly the type
        // GuiEntryFunction.
        auto entry = reinterpret_cast<GuiEntryFunction>(dlsym(handle, guiEntrySymbol));
        if (!entry) {
            failure = "entry point missing";
            continue;
        }
        // The first module that loads and has the entry point decides the status; a failure inside
        // it does not lead to the next candidate. The handle is left open, so the module's code
        // stays mapped until the process ends.
        return entry(request);
    }
    // A snapshot reports as its mode does; the window's error goes to standard error.
    (request.mode == GuiRequest::Mode::snapshot ? printLine : StandardStreams::printErrorLine)(
        "error: the window module " + std::string(VANTREL_GUI_MODULE) + " is unavailable (" + failure +
        "); the headless modes " + headlessModesWithoutWindow + " still work");
    return 1;
}

// Only a snapshot fills in the path, text and preset. The window runs with GuiRequest's defaults,
// so its default mode must remain the window.
int guiMode(const CommandLine& command, char* programName) {
    GuiRequest request;
    request.programName = programName;
    if (command.mode == CommandLine::Mode::snapshot) {
        request.mode = GuiRequest::Mode::snapshot;
        request.snapshotPath = command.path;
        request.text = command.snapshotText;
        request.preset = command.preset;
    }
    return runGui(request);
}

// A parse problem is reported before the mode is looked at, so a command line that was not
// understood starts nothing.
int run(const CommandLine& command, char* programName) {
    if (!command.problem.empty()) {
        StandardStreams::printErrorLine("error: " + command.problem + " (see --help)");
        return usageStatus;
    }
    switch (command.mode) {
    case CommandLine::Mode::phonemes:
        return phonemeMode(command.text);
    case CommandLine::Mode::render:
        return renderMode(command);
    case CommandLine::Mode::say:
    case CommandLine::Mode::sayFile:
        return sayMode(command);
    case CommandLine::Mode::voices:
        return voicesMode();
    case CommandLine::Mode::help:
        printUsage();
        return 0;
    case CommandLine::Mode::version:
        printLine(std::string("vantrel ") + version);
        return 0;
    // Both leave the switch for guiMode below. A new mode without a case of its own would end up
    // there too.
    case CommandLine::Mode::snapshot:
    case CommandLine::Mode::window:
        break;
    }
    return guiMode(command, programName);
}

// Where a mode prints its error lines: standard output for the first
// version's modes, unless their file is standard output itself.
void printModeError(const CommandLine& command, std::string_view line) {
    const bool firstVersion = command.mode == CommandLine::Mode::phonemes ||
                              command.mode == CommandLine::Mode::render || command.mode == CommandLine::Mode::snapshot;
    // The path matters for a render or snapshot sent to standard output, where an error line would
    // be mixed into the WAV or PNG.
    if (firstVersion && !OutputFile::namesStandardOutput(command.path))
        printLine(line);
    else
        StandardStreams::printErrorLine(line);
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
    using namespace vantrel;
    // Has to come before anything that opens a file, or that file could receive descriptor 0, 1 or
    // 2 and the program's printed lines with it.
    StandardStreams::keepClosedStreamsClosed();
    // A writable array, because the name is passed on as char* and a string literal does not
    // convert to that.
    static char fallbackName[] = "vantrel";  // for a start without even a program name
    // Declared outside the try block so that the handler can still read its mode and path.
    CommandLine command;
    int status;
    try {
        command = CommandLine::parse(argc, argv);
        status = run(command, argc > 0 && argv[0] ? argv[0] : fallbackName);
    } catch (const std::bad_alloc&) {
        // Everything the mode had opened is unwound by now: a file being
        // written was a temporary, and is gone.
        printModeError(command, "error: out of memory");
        status = 1;
    }
    // Does not return. It also flushes standard output, so a write error that shows up only now
    // still changes the status.
    StandardStreams::exitProcess(status);
}
