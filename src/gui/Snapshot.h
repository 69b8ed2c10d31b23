#pragma once
// --snapshot: draws the main window, filled with a rendered utterance, into
// a PNG file without showing anything and without touching the preferences.
namespace Snapshot {

// Returns the exit status; argv0 names the program to Qt.
int run(char* argv0);

}  // namespace Snapshot
