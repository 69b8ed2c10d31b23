#pragma once
// Reads what Speech Dispatcher sends an output module on its standard input:
// one command a line (LF only), some followed by a block of lines that a line
// holding a single dot ends. Bytes go in as they arrive, in pieces of any
// size; requests come out whole. No input, however malformed, makes it fail:
// a line it does not know is a request of its own, answered as unknown.
//
// Commands with a block (SPEAK, CHAR, KEY, SOUND_ICON, SET, AUDIO, LOGLEVEL)
// come out twice: once opened, when their command line has arrived (the
// server waits for the module's go-ahead before it sends the block), and once
// complete, with the block.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Speechd {

struct Request {
    enum class Command {
        init,
        audio,
        set,
        logLevel,
        listVoices,
        speak,
        character,
        key,
        soundIcon,
        stop,
        pause,
        quit,
        debug,
        unknown
    };
    enum class Stage { opened, complete };

    Command command = Command::unknown;
    Stage stage = Stage::complete;
    std::string line;  // the command line, without its LF

    // A settings block (SET, AUDIO, LOGLEVEL): its name=value lines.
    std::vector<std::pair<std::string, std::string>> settings;
    bool malformed = false;  // some line of it was not name=value

    // A message block (SPEAK, CHAR, KEY, SOUND_ICON): its lines joined by LF,
    // with the dot that protects a line starting with a dot taken off.
    std::string text;
    std::size_t lines = 0;

    bool hasBlock() const;
    bool isMessage() const;
};

class ProtocolReader {
public:
    void feed(std::string_view bytes);
    // The next request, once its line (and block) has arrived in full.
    std::optional<Request> next();

private:
    std::optional<std::string> takeLine();
    void addToBlock(std::string line);

    std::string m_buffer;
    std::size_t m_position = 0;      // where the next line starts in m_buffer
    std::size_t m_scanned = 0;       // how far m_buffer is known to hold no LF after m_position
    std::optional<Request> m_block;  // a request whose block is being received
};

}  // namespace Speechd
