// Entry point: stores the arguments, picks the mode and runs it. The
// headless modes use the core alone; the window and --snapshot live in the
// Qt module, loaded only when one of them is asked for.
#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Engine.h"
#include "G2P.h"
#include "SampleStats.h"
#include "WavWriter.h"

namespace {

constexpr const char* version = "1.3.0";

std::string format(const char* fmt, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

[[noreturn]] void phonemeMode(const std::string& text) {
    for (const PhonemeClause& clause : G2P::convert(text)) {
        std::string line;
        for (const std::string& symbol : clause.phonemes) {
            if (!line.empty()) line += ' ';
            line += symbol;
        }
        line += " [";
        line += clause.end;
        line += ']';
        CommandLine::printLine(line);
    }
    CommandLine::exitProcess(0);
}

[[noreturn]] void renderMode(const std::string& text, const std::string& path) {
    Engine engine;
    engine.setVoice(CommandLine::paramsFromFlags());
    const Engine::Rendering rendering = engine.render(text, Engine::TooLong::refuse, {.split = UtteranceBounds::Split::whole});
    if (rendering.result == Engine::Rendering::Result::tooLong) {
        CommandLine::printLine("error: the text is too long: one rendering is limited to " +
                               format("%.0f", double(Synth::maxSamples) / Synth::sampleRate / 60) +
                               " minutes of audio");
        CommandLine::exitProcess(1);
    }
    const SampleStats stats = SampleStats::of(rendering.samples);
    const WavWriter::Result written = WavWriter::write(rendering.samples, path);
    if (!written.ok) {
        CommandLine::printLine("error: " + written.error);
        CommandLine::exitProcess(1);
    }
    CommandLine::printLine("wrote " + path + "  dur=" + format("%.2f", stats.duration) + "s peak=" +
                           format("%.3f", double(stats.peak)) + " rms=" + format("%.4f", stats.rms));
    CommandLine::exitProcess(0);
}

void printUsage() {
    CommandLine::printLine(
        "usage: vantrel [--phonemes TEXT | --render TEXT PATH | --snapshot PATH]\n"
        "               [--preset NAME] [--text TEXT]\n"
        "\n"
        "With no mode, opens the Vantrel window.\n"
        "\n"
        "  --phonemes TEXT       print the phoneme transcription, one line per clause\n"
        "  --render TEXT PATH    synthesise TEXT into the 16-bit mono WAV file PATH and\n"
        "                        print its duration, peak and RMS level\n"
        "  --snapshot PATH       draw the window into a 1240x880 PNG without showing it\n"
        "  --text TEXT           the text shown by --snapshot\n"
        "  --preset NAME         stock voice for --render and --snapshot (any case):\n"
        "                        CLASSIC, DEEP THOUGHT, SPRITE, MODULATED, TRANSFORMER,\n"
        "                        INVADER, ORACLE, MICRO, HARMONIZER, CHOIR, WHISPER, DRONE\n"
        "  --help                show this help\n"
        "  --version             show the version\n"
        "\n"
        "Every line goes to standard output; errors begin with \"error: \".\n"
        "Exit status: 0 on success, 1 on any failure.");
}

std::filesystem::path executableDir() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

// The Qt module sits beside the executable in the build tree and in
// <prefix>/<libdir>/vantrel when installed.
int runGui(GuiMode mode, int argc, char** argv) {
    const auto dir = executableDir();
    const std::vector<std::filesystem::path> candidates = {
        dir / VANTREL_GUI_MODULE,
        dir.parent_path() / VANTREL_INSTALL_LIBDIR / VANTREL_GUI_MODULE,
    };
    std::string failure = "not found";
    for (const auto& candidate : candidates) {
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) continue;
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            failure = why ? why : "could not be loaded";
            continue;
        }
        auto run = reinterpret_cast<GuiRunFunction>(dlsym(handle, guiRunSymbol));
        if (!run) {
            failure = "entry point missing";
            continue;
        }
        const int status = run(int(mode), argc, argv);
        std::fflush(stdout);
        return status;
    }
    CommandLine::printLine("error: the window module " + std::string(VANTREL_GUI_MODULE) +
                           " is unavailable (" + failure +
                           "); the headless modes --phonemes and --render still work");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine::setArgs(argc, argv);
    const auto& args = CommandLine::args();
    const std::size_t n = args.size();

    for (std::size_t i = 0; i < n; ++i) {
        if (args[i] != "--phonemes") continue;
        if (i + 1 < n) phonemeMode(args[i + 1]);
        break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (args[i] != "--render") continue;
        if (i + 2 < n) renderMode(args[i + 1], args[i + 2]);
        break;
    }
    if (CommandLine::flagValue("--snapshot")) CommandLine::exitProcess(runGui(GuiMode::snapshot, argc, argv));

    // --help and --version only stand in for the window, as GNU tools do.
    for (std::size_t i = 1; i < n; ++i) {
        if (args[i] == "--help") {
            printUsage();
            CommandLine::exitProcess(0);
        }
        if (args[i] == "--version") {
            CommandLine::printLine(std::string("vantrel ") + version);
            CommandLine::exitProcess(0);
        }
    }
    return runGui(GuiMode::window, argc, argv);
}
