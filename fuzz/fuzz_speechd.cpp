// Any bytes on the module's standard input, in pieces of any size, through
// the protocol reader, the settings of SET blocks and the markup a message
// becomes: no crash, no hang, and every request whole.
#include <cstdint>
#include <string_view>

#include "MessageText.h"
#include "ProtocolReader.h"
#include "SpeechSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte chooses how the rest arrives: in pieces of 1 to 256 bytes.
    const std::size_t piece = size > 0 ? std::size_t(data[0]) + 1 : 1;
    Speechd::ProtocolReader reader;
    Speechd::SpeechSettings settings;
    std::size_t lines = 0;
    for (std::size_t at = size > 0 ? 1 : 0; at < size; at += piece) {
        reader.feed(input.substr(at, piece));
        while (const auto request = reader.next()) {
            ++lines;
            if (request->line.find('\n') != std::string::npos) __builtin_trap();
            if (request->stage == Speechd::Request::Stage::opened && !request->hasBlock()) __builtin_trap();
            if (request->stage != Speechd::Request::Stage::complete) continue;
            for (const auto& [name, value] : request->settings) {
                if (name.empty() || name.find('\n') != std::string::npos) __builtin_trap();
                settings.apply(name, value);
            }
            if (settings.rate < -100 || settings.rate > 100) __builtin_trap();
            if (!request->isMessage()) continue;
            using Kind = Speechd::MessageKind;
            for (const Kind kind : {Kind::text, Kind::character, Kind::key, Kind::soundIcon})
                (void)Speechd::engineMarkup(kind, request->text, settings);
        }
    }
    // Every request came from a line of its own.
    if (lines > size) __builtin_trap();
    return 0;
}
