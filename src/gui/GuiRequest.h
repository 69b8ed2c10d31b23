#pragma once
// What the executable asks of the window's Qt module: its parsed arguments
// as plain values, for the window or --snapshot.
#include <optional>
#include <string>

struct GuiRequest {
    enum class Mode : int { window = 0, snapshot = 1 };

    Mode mode = Mode::window;
    char* programName = nullptr;        // argv[0]; Qt sees nothing else
    std::string snapshotPath;           // bytes, exactly as given
    std::optional<std::string> text;    // --text, read as UTF-8
    std::optional<std::string> preset;  // --preset, read as UTF-8
};

// The modes that need no display, as the errors of a window that cannot open
// name them; all but --snapshot also work without the module.
inline constexpr const char* headlessModes = "--phonemes, --render, --snapshot, --say, --say-file and --voices";
inline constexpr const char* headlessModesWithoutWindow = "--phonemes, --render, --say, --say-file and --voices";
