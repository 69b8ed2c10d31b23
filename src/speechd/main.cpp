// sd_vantrel CONFIGFILE: Vantrel as a Speech Dispatcher output module. The
// server starts it with the path of its configuration file (which holds only
// comments: the module needs no settings) and talks to it over standard
// input and output until QUIT or until the pipes close. Nothing is written
// to standard error: the server logs what the module's replies say.
#include <unistd.h>

#include <csignal>

#include "Module.h"
#include "Output.h"
#include "ProtocolReader.h"
#include "RetryingIo.h"

using namespace vantrel;

int main() {
    // A server gone mid-reply shows as a failed write, never as a signal.
    std::signal(SIGPIPE, SIG_IGN);

    Speechd::Output output(STDOUT_FILENO);
    Speechd::Module module(output);
    Speechd::ProtocolReader reader;
    char buffer[1 << 16];
    while (!output.broken()) {
        const ssize_t got = RetryingIo::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) break;
        reader.feed({buffer, std::size_t(got)});
        while (const auto request = reader.next())
            if (!module.handle(*request)) return 0;
    }
    return 0;
}
