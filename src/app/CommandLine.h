#pragma once
// The process arguments, parsed once into the mode to run and its values.
// Paths keep their bytes exactly as given; texts and preset names are read
// as UTF-8, each invalid byte as U+FFFD.
#include <optional>
#include <string>

struct CommandLine {
    enum class Mode { phonemes, render, snapshot, help, version, window };

    Mode mode = Mode::window;
    std::string text;                         // the text of --phonemes or --render
    std::string path;                         // the path of --render or --snapshot
    std::optional<std::string> preset;        // --preset, for --render and --snapshot
    std::optional<std::string> snapshotText;  // --text, for --snapshot

    // The first of these that applies, wherever the flags stand: --phonemes
    // with a text, --render with a text and a path, --snapshot with a path,
    // --help, --version, else the window. A flag's value is the argument
    // after its first occurrence, even one that looks like a flag.
    static CommandLine parse(int argc, char** argv);
};
