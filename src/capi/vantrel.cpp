// The C library over the speech engine. Every entry point is a boundary no
// exception may cross: a failure inside becomes the error return, and the
// engine's last error says which failure it was.
#include "vantrel.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "SampleRate.h"
#include "VoiceCatalog.h"

using vantrel::Engine;
using vantrel::SpeakOptions;
using vantrel::SpeechEvent;
namespace UtteranceBounds = vantrel::UtteranceBounds;
using vantrel::VoiceCatalog;

// The header states the rate as a number, for C.
static_assert(VANTREL_SAMPLE_RATE == vantrel::Audio::sampleRate);

// Puts one Engine and one VoiceCatalog behind a handle that C code can hold, with integers and
// pointers as results. Functions that can fail check the handle for null, then run a lambda
// through guard, which clears lastError and turns exceptions into the failure value; refuse
// records the reason. A caller sets voice and prosody, calls vantrel_start, then repeats
// vantrel_next while it returns 1. The events array belongs to the handle and is reused by the
// next chunk, so a caller must copy what it wants to keep.
struct vantrel_engine {
    Engine engine;
    VoiceCatalog voices;
    std::vector<vantrel_event> events;  // the current chunk's, pointing into the engine's
    int lastError = VANTREL_ERROR_NONE;
};

namespace {

// Stores the code and passes the result through, so a lambda can refuse in one return statement. T
// comes from the argument, and a lambda's returns must agree in type, which is why the null
// pointer is cast where a name is returned.
template <class T>
T refuse(vantrel_engine* engine, int error, T result) {
    engine->lastError = error;
    return result;
}

// Runs a call on engine: its last error is none unless the call refuses,
// or throws.
template <class F>
auto guard(vantrel_engine* engine, decltype(std::declval<F>()()) failure, F&& f) noexcept {
    // Writes through engine, so callers test for null first. Clearing here keeps an old error from
    // outliving a later success, and means the error must be read before the next guarded call.
    engine->lastError = VANTREL_ERROR_NONE;
    try {
        return f();
    } catch (const std::length_error&) {
        // Standard containers throw length_error when asked to grow past their maximum size. This
        // handler must precede the catch-all, as handlers are tried in order.
        return refuse(engine, VANTREL_ERROR_TEXT_TOO_LONG, failure);
    } catch (...) {
        // Memory, or a thread of the engine's own.
        return refuse(engine, VANTREL_ERROR_OUT_OF_MEMORY, failure);
    }
}

}  // namespace

extern "C" {

vantrel_engine* vantrel_new(void) {
    try {
        // With no handle there is nowhere to keep an error code, so null is the only sign of
        // failure.
        return new vantrel_engine;
    } catch (...) {
        return nullptr;
    }
}

// Deleting null does nothing, so the result of a failed vantrel_new may be passed here.
void vantrel_free(vantrel_engine* engine) { delete engine; }

int vantrel_voice_count(vantrel_engine* engine) {
    if (!engine) return -1;
    return guard(engine, -1, [&] { return int(engine->voices.voices().size()); });
}

const char* vantrel_voice_name(vantrel_engine* engine, int index) {
    if (!engine) return nullptr;
    return guard(engine, static_cast<const char*>(nullptr), [&]() -> const char* {
        const auto& voices = engine->voices.voices();
        // With three voices, 0 to 2 are valid. The negative test comes before the conversion to an
        // unsigned type.
        if (index < 0 || std::size_t(index) >= voices.size())
            return refuse(engine, VANTREL_ERROR_OUT_OF_RANGE, static_cast<const char*>(nullptr));
        // Points into the voice entry's own string; the caller must not free it.
        return voices[std::size_t(index)].name.c_str();
    });
}

int vantrel_set_voice(vantrel_engine* engine, const char* name) {
    if (!engine) return -1;
    return guard(engine, -1, [&] {
        if (!name) return refuse(engine, VANTREL_ERROR_BAD_ARGUMENT, -1);
        const auto params = engine->voices.find(name);
        // Refused before setVoice is called, so an unknown name leaves the current voice in place.
        if (!params) return refuse(engine, VANTREL_ERROR_UNKNOWN_VOICE, -1);
        engine->engine.setVoice(*params);
        return 0;
    });
}

int vantrel_set_prosody(vantrel_engine* engine, int rate, int pitch, int volume) {
    if (!engine) return -1;
    return guard(engine, -1, [&] {
        // The three values are matched by position, so swapping two would still compile. The
        // engine checks the range and answers false.
        return engine->engine.setProsody({rate, pitch, volume}) ? 0 : refuse(engine, VANTREL_ERROR_OUT_OF_RANGE, -1);
    });
}

int vantrel_start(vantrel_engine* engine, const char* text, size_t length, unsigned flags) {
    if (!engine) return -1;
    return guard(engine, -1, [&] {
        if (!text) return refuse(engine, VANTREL_ERROR_BAD_ARGUMENT, -1);
        // The engine keeps a copy: no string can be longer.
        if (length > std::string().max_size()) return refuse(engine, VANTREL_ERROR_TEXT_TOO_LONG, -1);
        // Flags that are not set leave the defaults of SpeakOptions, and bits not tested here are
        // ignored. The text is taken by length, so it needs no terminating zero, but an empty text
        // still needs a pointer that is not null.
        SpeakOptions options;
        options.ssml = (flags & VANTREL_SSML) != 0;
        if (flags & VANTREL_LINES) options.split = UtteranceBounds::Split::lines;
        if (flags & VANTREL_LIVE) options.rendering = SpeakOptions::Rendering::live;
        if (flags & VANTREL_FULL_READING) options.reading = SpeakOptions::Reading::full;
        engine->engine.start(std::string_view(text, length), options);
        return 0;
    });
}

// Returns 1 with a chunk, 0 when the speech is finished and -1 on refusal or failure; chunk is
// filled in only for 1.
int vantrel_next(vantrel_engine* engine, vantrel_chunk* chunk) {
    if (!engine) return -1;
    return guard(engine, -1, [&] {
        if (!chunk) return refuse(engine, VANTREL_ERROR_BAD_ARGUMENT, -1);
        Engine::Chunk next;
        switch (engine->engine.next(next)) {
        case Engine::Status::finished:
            return 0;
        case Engine::Status::cancelled:
            return refuse(engine, VANTREL_ERROR_CANCELLED, -1);
        case Engine::Status::chunk:
            break;
        }
        // Overwrites the array lent out with the previous chunk. Its address is taken after the
        // loop, because push_back may move the array as it grows.
        engine->events.clear();
        for (const SpeechEvent& e : next.events)
            engine->events.push_back({int(e.type), e.offset, e.length, e.sample,
                                      e.type == SpeechEvent::Type::mark ? e.name.c_str() : nullptr});
        *chunk = {next.samples.data(), next.samples.size(), engine->events.data(), engine->events.size()};
        return 1;
    });
}

// Goes around guard, so lastError stays as it was; a vantrel_next that finds the engine cancelled
// reports VANTREL_ERROR_CANCELLED.
void vantrel_cancel(vantrel_engine* engine) {
    if (engine) engine->engine.cancel();
}

int vantrel_set_chunk_samples(vantrel_engine* engine, size_t samples) {
    if (!engine) return -1;
    return guard(engine, -1, [&] {
        // Zero is turned away here and does not reach the engine.
        if (samples == 0) return refuse(engine, VANTREL_ERROR_OUT_OF_RANGE, -1);
        engine->engine.setChunkSamples(samples);
        return 0;
    });
}

const char* vantrel_version(void) { return VANTREL_VERSION; }

int vantrel_set_threads(vantrel_engine* engine, int threads) {
    if (!engine) return -1;
    return guard(engine, -1, [&] {
        if (threads < 1) return refuse(engine, VANTREL_ERROR_OUT_OF_RANGE, -1);
        engine->engine.setThreads(threads);
        return 0;
    });
}

// Reading the error does not clear it. A null handle has no stored error, so it is answered with
// the bad argument code.
int vantrel_last_error(const vantrel_engine* engine) { return engine ? engine->lastError : VANTREL_ERROR_BAD_ARGUMENT; }

// Returns string literals, which stay valid for the life of the library and must not be freed.
const char* vantrel_strerror(int error) {
    switch (error) {
    case VANTREL_ERROR_NONE:
        return "no error";
    case VANTREL_ERROR_CANCELLED:
        return "cancelled";
    case VANTREL_ERROR_BAD_ARGUMENT:
        return "bad argument";
    case VANTREL_ERROR_UNKNOWN_VOICE:
        return "unknown voice";
    case VANTREL_ERROR_OUT_OF_RANGE:
        return "out of range";
    case VANTREL_ERROR_OUT_OF_MEMORY:
        return "out of memory";
    case VANTREL_ERROR_TEXT_TOO_LONG:
        return "text too long";
    default:
        return "unknown error";
    }
}

}  // extern "C"
