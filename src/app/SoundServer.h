#pragma once
// A playback stream on the desktop's sound server through PulseAudio's simple
// API (which PipeWire desktops serve too): 16-bit mono at the engine's rate.
// libpulse-simple is loaded only when a stream is opened, so the other modes
// start without the sound libraries.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vantrel {

class SoundServer {
public:
    // A connected stream, or nothing with the reason in error.
    static std::unique_ptr<SoundServer> open(std::string& error);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Blocks while the server's buffer is full. False, with the reason in
    // error, when the stream failed.
    bool write(std::span<const std::int16_t> samples, std::string& error);
    // Blocks until everything written has been played.
    bool drain(std::string& error);

    struct Library;  // the functions taken from libpulse-simple

private:
    SoundServer(const Library& library, void* stream) : m_library(library), m_stream(stream) {}

    const Library& m_library;
    void* m_stream;
};

}  // namespace vantrel
