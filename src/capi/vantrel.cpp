// The C library over the speech engine. Every entry point is a boundary no
// exception may cross: a failure inside becomes the error return.
#include "vantrel.h"

#include <new>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "VoiceCatalog.h"

struct vantrel_engine {
    Engine engine;
    VoiceCatalog voices;
    std::vector<vantrel_event> events;  // the current chunk's, pointing into the engine's
};

namespace {

template <class F>
auto guard(F&& f, decltype(f()) failure) noexcept {
    try {
        return f();
    } catch (...) {
        return failure;
    }
}

}  // namespace

extern "C" {

vantrel_engine* vantrel_new(void) {
    return guard([] { return new vantrel_engine; }, static_cast<vantrel_engine*>(nullptr));
}

void vantrel_free(vantrel_engine* engine) { delete engine; }

int vantrel_voice_count(vantrel_engine* engine) {
    if (!engine) return -1;
    return guard([&] { return int(engine->voices.voices().size()); }, -1);
}

const char* vantrel_voice_name(vantrel_engine* engine, int index) {
    if (!engine || index < 0) return nullptr;
    return guard(
        [&]() -> const char* {
            const auto& voices = engine->voices.voices();
            return std::size_t(index) < voices.size() ? voices[std::size_t(index)].name.c_str() : nullptr;
        },
        static_cast<const char*>(nullptr));
}

int vantrel_set_voice(vantrel_engine* engine, const char* name) {
    if (!engine || !name) return -1;
    return guard(
        [&] {
            const auto params = engine->voices.find(name);
            if (!params) return -1;
            engine->engine.setVoice(*params);
            return 0;
        },
        -1);
}

int vantrel_set_prosody(vantrel_engine* engine, int rate, int pitch, int volume) {
    if (!engine) return -1;
    return engine->engine.setProsody({rate, pitch, volume}) ? 0 : -1;
}

int vantrel_start(vantrel_engine* engine, const char* text, size_t length, unsigned flags) {
    if (!engine || !text) return -1;
    return guard(
        [&] {
            SpeakOptions options;
            options.ssml = (flags & VANTREL_SSML) != 0;
            if (flags & VANTREL_LINES) options.split = UtteranceBounds::Split::lines;
            if (flags & VANTREL_LIVE) options.rendering = SpeakOptions::Rendering::live;
            if (flags & VANTREL_FULL_READING) options.reading = SpeakOptions::Reading::full;
            engine->engine.start(std::string_view(text, length), options);
            return 0;
        },
        -1);
}

int vantrel_next(vantrel_engine* engine, vantrel_chunk* chunk) {
    if (!engine || !chunk) return -1;
    return guard(
        [&] {
            Engine::Chunk next;
            switch (engine->engine.next(next)) {
            case Engine::Status::finished:
                return 0;
            case Engine::Status::cancelled:
                return -1;
            case Engine::Status::chunk:
                break;
            }
            engine->events.clear();
            for (const SpeechEvent& e : next.events)
                engine->events.push_back({int(e.type), e.offset, e.length, e.sample,
                                          e.type == SpeechEvent::Type::mark ? e.name.c_str() : nullptr});
            *chunk = {next.samples.data(), next.samples.size(), engine->events.data(), engine->events.size()};
            return 1;
        },
        -1);
}

void vantrel_cancel(vantrel_engine* engine) {
    if (engine) engine->engine.cancel();
}

int vantrel_set_chunk_samples(vantrel_engine* engine, size_t samples) {
    if (!engine || samples == 0) return -1;
    engine->engine.setChunkSamples(samples);
    return 0;
}

const char* vantrel_version(void) { return VANTREL_VERSION; }

}  // extern "C"
