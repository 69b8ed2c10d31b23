#pragma once
// The executable's standard output and error: the lines it prints, and the
// end of the process, where output that failed makes the run a failure.
#include <string_view>

namespace vantrel {

namespace StandardStreams {

// Puts /dev/null, opened for the other direction, on each of 0, 1 and 2 that
// is closed: no file the run opens can take its place, and writing to a
// closed stream still fails.
void keepClosedStreamsClosed();

void printLine(std::string_view line);
void printErrorLine(std::string_view line);

// Flushes standard output and ends the process with status, or with 1 when
// anything written to it failed: the reason goes to standard error, the
// only channel left, except for a closed pipe, which ends the run quietly.
[[noreturn]] void exitProcess(int status);

}  // namespace StandardStreams

}  // namespace vantrel
