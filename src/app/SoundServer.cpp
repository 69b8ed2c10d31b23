#include "SoundServer.h"

#include <dlfcn.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <type_traits>

#include "SampleRate.h"

namespace vantrel {

struct SoundServer::Library {
    decltype(&pa_simple_new) open = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_free) free = nullptr;
    decltype(&pa_strerror) describe = nullptr;
    std::string missing;  // why it could not be loaded, or empty

    // Loaded once and kept: the stream's threads live as long as the process.
    static const Library& get() {
        static const Library library = load();
        return library;
    }

private:
    static Library load() {
        Library l;
        void* handle = ::dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            l.missing = "libpulse-simple.so.0 could not be loaded (Debian's libpulse0 installs it)";
            return l;
        }
        const auto take = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            if (!function && l.missing.empty()) l.missing = std::string("libpulse-simple lacks ") + name;
        };
        take(l.open, "pa_simple_new");
        take(l.write, "pa_simple_write");
        take(l.drain, "pa_simple_drain");
        take(l.free, "pa_simple_free");
        take(l.describe, "pa_strerror");
        return l;
    }
};

namespace {

constexpr std::uint32_t bytesPerSecond = Audio::sampleRate * 2;

}  // namespace

std::unique_ptr<SoundServer> SoundServer::open(std::string& error) {
    const Library& library = Library::get();
    if (!library.missing.empty()) {
        error = library.missing;
        return nullptr;
    }
    const pa_sample_spec format{PA_SAMPLE_S16LE, Audio::sampleRate, 1};
    // A second of latency at the server, about half of it queued in the
    // stream: a program that a busy machine holds up for a few tenths of a
    // second still plays on unbroken. It delays nothing: playback starts
    // with the first few milliseconds (the server mixes a new stream in at
    // once), even of a short utterance that is followed by a wait for the
    // next line, and Ctrl+C, which closes the stream, silences at once.
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = bytesPerSecond;
    buffer.prebuf = 2048;
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    int code = 0;
    pa_simple* stream =
        library.open(nullptr, "vantrel", PA_STREAM_PLAYBACK, nullptr, "speech", &format, nullptr, &buffer, &code);
    if (!stream) {
        error = std::string("cannot reach the sound server: ") + library.describe(code);
        return nullptr;
    }
    return std::unique_ptr<SoundServer>(new SoundServer(library, stream));
}

SoundServer::~SoundServer() { m_library.free(static_cast<pa_simple*>(m_stream)); }

bool SoundServer::write(std::span<const std::int16_t> samples, std::string& error) {
    int code = 0;
    if (m_library.write(static_cast<pa_simple*>(m_stream), samples.data(), samples.size_bytes(), &code) == 0)
        return true;
    error = std::string("playback failed: ") + m_library.describe(code);
    return false;
}

bool SoundServer::drain(std::string& error) {
    int code = 0;
    if (m_library.drain(static_cast<pa_simple*>(m_stream), &code) == 0) return true;
    error = std::string("playback failed: ") + m_library.describe(code);
    return false;
}

}  // namespace vantrel
