#include "StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Why a write to standard output first failed, or 0.
int outputFailure = 0;

void noteOutputFailure() {
    if (!outputFailure) outputFailure = errno ? errno : EIO;
}

}  // namespace

namespace StandardStreams {

void keepClosedStreamsClosed() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is fd, as the ones below it are open.
        ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    }
}

void printLine(std::string_view line) {
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fputc('\n', stdout) == EOF)
        noteOutputFailure();
}

void printErrorLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void exitProcess(int status) {
    // Output that is still buffered fails here, if at all.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) noteOutputFailure();
    if (outputFailure) {
        if (outputFailure != EPIPE)
            printErrorLine(std::string("error: cannot write to standard output: ") + std::strerror(outputFailure));
        status = 1;
    }
    // Skip static destructors: the Qt module may be loaded, and its objects
    // must not be torn down behind its back.
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace StandardStreams

}  // namespace vantrel
