#pragma once
// The process arguments, parsed once into the mode to run and its values.
// Paths keep their bytes exactly as given; texts and voice names are read
// as UTF-8, each invalid byte as U+FFFD.
#include <optional>
#include <string>
#include <vector>

#include "Prosody.h"
#include "SpokenText.h"

namespace vantrel {

struct CommandLine {
    enum class Mode { phonemes, render, snapshot, say, sayFile, voices, help, version, window };

    // How --say and --say-file speak.
    struct Speech {
        std::optional<std::string> out;  // --out: a path, or "-" for standard output
        bool raw = false;                // --raw: samples without a WAV header
        // Every --voice in order: each must name a voice; the last one speaks.
        std::vector<std::string> voices;
        Prosody prosody;     // --rate, --pitch, --volume
        bool ssml = false;   // --ssml
        bool lines = false;  // --lines: every line an utterance
        // --exact or --live; without either, chosen by where the audio goes.
        std::optional<SpeakOptions::Rendering> rendering;
        SpeakOptions::Reading reading = SpeakOptions::Reading::full;  // --reading
    };

    Mode mode = Mode::window;
    std::string text;                         // the text of --phonemes, --render or --say
    std::string path;                         // the path of --render, --snapshot or --say-file
    std::optional<std::string> preset;        // --preset, for --render and --snapshot
    std::optional<std::string> snapshotText;  // --text, for --snapshot
    Speech speech;
    // Why the arguments of --say, --say-file or --voices are not a command
    // that can run (a usage error), or empty.
    std::string problem;

    // The first of these that applies, wherever the flags stand: --phonemes
    // with a text, --render with a text and a path, --snapshot with a path
    // (for these a flag's value is the argument after its first occurrence,
    // even one that looks like a flag, and arguments nothing looks for are
    // ignored); then --say, --say-file or --voices, whose arguments are read
    // strictly from left to right: known options only, each value given
    // after the option or as --name=value, the last one winning and every
    // one checked; then --help, --version, else the window.
    static CommandLine parse(int argc, char** argv);
};

}  // namespace vantrel
