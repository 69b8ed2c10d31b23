#include "SayMode.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AudioFileSink.h"
#include "Engine.h"
#include "Playback.h"
#include "PrintablePath.h"
#include "SampleRate.h"
#include "StandardStreams.h"
#include "UtteranceReader.h"
#include "VoiceCatalog.h"

namespace vantrel {

namespace {

int fail(const std::string& message) {
    StandardStreams::printErrorLine("error: " + message);
    return 1;
}

// Samples per chunk into a file: larger chunks, fewer writes. Playback takes
// the engine's own size, the unit in which a stop reaches the server. A live
// stream into a pipe starts in chunks of 20 ms, so that its reader has the
// first sound at once, and goes on in a file's chunks after its first second.
constexpr std::size_t fileChunkSamples = 16384;
constexpr std::size_t streamStartChunkSamples = Audio::samplesIn(20);
constexpr std::size_t streamStartSamples = Audio::samplesIn(1000);

// The file to read, opened before anything is written; -1 with the reason
// in problem.
int openInput(const std::string& path, std::string& problem) {
    if (path == "-") return STDIN_FILENO;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat info {};
    const int err = fd < 0 ? errno : ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (err) {
        if (fd >= 0) ::close(fd);
        problem = printablePath(path) + ": " + std::strerror(err);
        return -1;
    }
    return fd;
}

// The saved voices are the user's: a store that cannot be read is said, not
// passed over in silence.
void warnAboutSavedVoices(const VoiceCatalog& voices) {
    if (!voices.problem().empty())
        StandardStreams::printErrorLine("warning: saved voices left out: " + printablePath(voices.problem()));
}

}  // namespace

int sayMode(const CommandLine& command) {
    const CommandLine::Speech& speech = command.speech;

    // Everything that can be refused is, before any output: every voice
    // named, though the last one speaks.
    Engine engine;
    if (!speech.voices.empty()) {
        VoiceCatalog voices;
        for (const std::string& name : speech.voices) {
            const auto voice = voices.find(name);
            if (!voice) {
                warnAboutSavedVoices(voices);
                return fail("unknown voice \"" + printablePath(name) + "\" (vantrel --voices lists them)");
            }
            engine.setVoice(*voice);
        }
    }
    engine.setProsody(speech.prosody);  // in range: the command line checked it

    const auto split = speech.lines ? UtteranceBounds::Split::lines : UtteranceBounds::Split::paragraphs;
    std::optional<UtteranceReader> input;
    if (command.mode == CommandLine::Mode::say) {
        input.emplace(command.text, split);
    } else {
        std::string problem;
        const int fd = openInput(command.path, problem);
        if (fd < 0) return fail(problem);
        input.emplace(fd, split);
    }

    // What is played or streamed is rendered live, a file written whole exactly.
    std::unique_ptr<SampleSink> sink;
    auto rendering = SpeakOptions::Rendering::live;
    if (speech.out) {
        auto file = std::make_unique<AudioFileSink>(
            *speech.out, speech.raw ? AudioFileSink::Format::raw : AudioFileSink::Format::wav);
        if (file->failed()) return file->failure().empty() ? 1 : fail(file->failure());
        if (file->seekable()) rendering = SpeakOptions::Rendering::exact;
        sink = std::move(file);
        engine.setChunkSamples(fileChunkSamples);
    } else {
        std::string problem;
        sink = Playback::open(problem);
        if (!sink) return fail(problem);
    }

    // Each utterance is its own text for the engine; with --ssml, its own
    // document, whose paragraphs (<p>) are utterances again.
    const Engine::Options options{.ssml = speech.ssml,
                                  .split = UtteranceBounds::Split::paragraphs,
                                  .rendering = speech.rendering.value_or(rendering),
                                  .reading = speech.reading};
    const bool streamStart = speech.out && options.rendering == SpeakOptions::Rendering::live;
    if (streamStart) engine.setChunkSamples(streamStartChunkSamples);
    // Where reading never waits for a writer, the next utterance is queued
    // while one is spoken, and the engine begins it while the last of the
    // one before is finished.
    const bool readsAhead = input->readsWithoutWaiting();
    std::size_t streamed = 0;
    bool written = true, reading = true, speaking = false;
    Engine::Chunk chunk;
    while (written) {
        if (reading && (!speaking || (readsAhead && !engine.queued()))) {
            if (const auto utterance = input->next()) {
                if (speaking)
                    engine.queue(*utterance);
                else
                    engine.start(*utterance, options);
                speaking = true;
            } else {
                reading = false;
            }
        }
        if (!speaking) break;
        if (engine.next(chunk) != Engine::Status::chunk) {
            speaking = false;
            continue;
        }
        written = sink->write(chunk.samples);
        streamed += chunk.samples.size();
        if (streamStart && streamed >= streamStartSamples) engine.setChunkSamples(fileChunkSamples);
    }
    if (written && input->error()) {
        const std::string source = command.path == "-" ? "standard input" : printablePath(command.path);
        return fail("cannot read " + source + ": " + std::strerror(input->error()));
    }
    if (!written || !sink->finish()) {
        const std::string failure = sink->failure();
        return failure.empty() ? 1 : fail(failure);
    }
    return 0;
}

int voicesMode() {
    VoiceCatalog catalog;
    // A name cannot break the list into two lines.
    for (const VoiceCatalog::Voice& voice : catalog.voices()) StandardStreams::printLine(printablePath(voice.name));
    warnAboutSavedVoices(catalog);
    return 0;
}

}  // namespace vantrel
