// The one symbol the executable looks up when it needs the window or
// --snapshot.
#include "ModuleEntry.h"

#include "Snapshot.h"
#include "VantrelApp.h"

extern "C" __attribute__((visibility("default"))) int vantrel_gui_run_request_1(const GuiRequest& request) {
    if (request.mode == GuiRequest::Mode::snapshot) return Snapshot::run(request);
    return VantrelApp::run(request.programName);
}
