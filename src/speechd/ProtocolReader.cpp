/*
 * Cuts a stream of bytes into lines, and lines into requests. feed appends to one buffer, and next
 * takes lines off it until a request is ready or no LF is left. While m_block holds a value, lines
 * go to that block; otherwise each is read as a command line. A partial line and an open block are
 * kept between calls, so after each feed, next is to be called until it returns nothing.
 */
#include "ProtocolReader.h"

#include <algorithm>
#include <array>

namespace Speechd {

namespace {

using Command = Request::Command;

struct Known {
    std::string_view line;
    Command command;
};

constexpr std::array<Known, 12> knownLines{{
    {"INIT", Command::init},
    {"AUDIO", Command::audio},
    {"SET", Command::set},
    {"LOGLEVEL", Command::logLevel},
    {"LIST VOICES", Command::listVoices},
    {"SPEAK", Command::speak},
    {"CHAR", Command::character},
    {"KEY", Command::key},
    {"SOUND_ICON", Command::soundIcon},
    {"STOP", Command::stop},
    {"PAUSE", Command::pause},
    {"QUIT", Command::quit},
}};

// Known lines match whole and in exact case: "stop" or "STOP " comes out as unknown.
Command commandOf(std::string_view line) {
    for (const Known& known : knownLines)
        if (line == known.line) return known.command;
    // DEBUG carries its arguments on the command line: "DEBUG ON FILE", "DEBUG OFF".
    if (line.starts_with("DEBUG")) return Command::debug;
    return Command::unknown;
}

}  // namespace

bool Request::hasBlock() const {
    switch (command) {
    case Command::audio:
    case Command::set:
    case Command::logLevel:
        return true;
    default:
        return isMessage();
    }
}

bool Request::isMessage() const {
    return command == Command::speak || command == Command::character || command == Command::key ||
           command == Command::soundIcon;
}

void ProtocolReader::feed(std::string_view bytes) {
    // Drop what has been read before growing the buffer again.
    if (m_position > 0 && m_position >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_position);
        // takeLine moves m_position without m_scanned, so m_scanned may lag behind; unsigned
        // subtraction would then wrap to a huge offset.
        m_scanned = m_scanned > m_position ? m_scanned - m_position : 0;
        m_position = 0;
    }
    m_buffer.append(bytes);
}

std::optional<std::string> ProtocolReader::takeLine() {
    // A long line arriving in many pieces is searched once, not once a piece.
    const std::size_t end = m_buffer.find('\n', std::max(m_position, m_scanned));
    if (end == std::string::npos) {
        m_scanned = m_buffer.size();
        return std::nullopt;
    }
    std::string line = m_buffer.substr(m_position, end - m_position);
    m_position = end + 1;
    return line;
}

void ProtocolReader::addToBlock(std::string line) {
    Request& block = *m_block;
    // A line that starts with a dot was sent with one more in front.
    if (!line.empty() && line.front() == '.') line.erase(0, 1);
    if (block.isMessage()) {
        // Counts lines rather than testing text for emptiness, so a leading blank line keeps its
        // LF: "" then "a" gives "\na".
        if (block.lines > 0) block.text += '\n';
        block.text += line;
        ++block.lines;
        return;
    }
    const std::size_t equals = line.find('=');
    // Only the first equals sign splits: "a=b=c" gives "a" and "b=c". An empty value passes, an
    // empty name does not.
    if (equals == std::string::npos || equals == 0) {
        block.malformed = true;
        return;
    }
    block.settings.emplace_back(line.substr(0, equals), line.substr(equals + 1));
}

std::optional<Request> ProtocolReader::next() {
    while (auto line = takeLine()) {
        if (m_block) {
            // Compared before addToBlock strips a dot, so a text line "." sent as ".." does not
            // end the block.
            if (*line == ".") {
                Request complete = std::move(*m_block);
                m_block.reset();
                return complete;
            }
            addToBlock(std::move(*line));
            continue;
        }
        Request request;
        request.command = commandOf(*line);
        request.line = std::move(*line);
        if (request.hasBlock()) {
            // Copied before the stage changes: the stored request keeps the default stage,
            // complete, and goes out with it at the closing dot.
            m_block = request;
            request.stage = Request::Stage::opened;
        }
        return request;
    }
    return std::nullopt;
}

}  // namespace Speechd
