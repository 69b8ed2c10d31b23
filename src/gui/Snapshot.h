#pragma once
// --snapshot: draws the main window, filled with a rendered utterance, into
// a PNG file without showing anything and without touching the preferences.
struct GuiRequest;

namespace Snapshot {

// Returns the exit status.
int run(const GuiRequest& request);

}  // namespace Snapshot
