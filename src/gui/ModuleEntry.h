#pragma once
// What the executable hands to the Qt module it loads for the window and
// --snapshot: its parsed arguments as plain values. The module's entry
// returns the exit status; it never ends the process itself.
#include <optional>
#include <string>

struct GuiRequest {
    enum class Mode : int { window = 0, snapshot = 1 };

    Mode mode = Mode::window;
    char* programName = nullptr;          // argv[0]; Qt sees nothing else
    std::string snapshotPath;             // bytes, exactly as given
    std::optional<std::string> text;      // --text, read as UTF-8
    std::optional<std::string> preset;    // --preset, read as UTF-8
};

using GuiEntryFunction = int (*)(const GuiRequest& request);
// Named with the layout of GuiRequest, so a module from another build is
// never called with a request it cannot read.
inline constexpr const char* guiEntrySymbol = "vantrel_gui_run_request_1";

// The modes that need no display, as the errors of a window that cannot open
// name them; all but --snapshot also work without this module.
inline constexpr const char* headlessModes = "--phonemes, --render, --snapshot, --say, --say-file and --voices";
inline constexpr const char* headlessModesWithoutWindow = "--phonemes, --render, --say, --say-file and --voices";
