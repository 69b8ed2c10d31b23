#pragma once
// The one function the executable looks up in the window's Qt module. It
// returns the exit status; it never ends the process itself.
#include "GuiRequest.h"

using GuiEntryFunction = int (*)(const GuiRequest& request);
// Named with the layout of GuiRequest, so a module from another build is
// never called with a request it cannot read.
inline constexpr const char* guiEntrySymbol = "vantrel_gui_run_request_1";
