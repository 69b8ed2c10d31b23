#pragma once
// The pipeline modes: --say TEXT and --say-file PATH speak through the sound
// server or into a file or standard output; --voices lists the voices.
#include "CommandLine.h"

namespace vantrel {

// Exit statuses; messages go to standard error, standard output carries
// only audio (or the voice list).
int sayMode(const CommandLine& command);
int voicesMode();

}  // namespace vantrel
