// The one symbol the executable looks up when it needs the window or
// --snapshot.
#include "CommandLine.h"
#include "Snapshot.h"
#include "VantrelApp.h"

extern "C" __attribute__((visibility("default"))) int vantrel_gui_run(int mode, int argc, char** argv) {
    // This module carries its own copy of the command-line state.
    CommandLine::setArgs(argc, argv);
    if (mode == static_cast<int>(GuiMode::snapshot)) return Snapshot::run(argv[0]);
    return VantrelApp::run(argv[0]);
}
