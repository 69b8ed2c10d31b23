// The two ways of rendering against each other: a live rendering differs from
// the exact one only in level and in what a bounded look-ahead cannot know,
// and a cancel ends either at any stage of its work.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Engine.h"
#include "PresetPrinting.h"
#include "Presets.h"

using namespace vantrel;

namespace {

struct Spoken {
    std::vector<std::int16_t> samples;
    std::vector<SpeechEvent> events;
};

Spoken speak(Engine& engine, std::string_view text, SpeakOptions::Rendering rendering) {
    SpeakOptions options;
    options.rendering = rendering;
    engine.start(text, options);
    Spoken out;
    Engine::Chunk chunk;
    while (engine.next(chunk) == Engine::Status::chunk) {
        out.samples.insert(out.samples.end(), chunk.samples.begin(), chunk.samples.end());
        out.events.insert(out.events.end(), chunk.events.begin(), chunk.events.end());
    }
    return out;
}

// From a word and a sentence up to a paragraph of about a minute: short
// texts fit the first look-ahead, the longest outlasts the longest one.
const std::vector<std::string> texts = {
    "Yes.",
    "F10",
    "Text to speak",
    "Hello, world.",
    "Greetings, human. I am Vantrel, a completely synthesized voice.",
    "The quick brown fox jumps over the lazy dog. Is this the real life? Is this just fantasy?",
    "You have three new messages. The build has finished, and all tests passed. Do you want to open the "
    "report now?",
    "The river had risen in the night, and by morning the lower road was under water. We walked along the "
    "ridge instead, past the old mill and the orchard, where the apples lay in the wet grass. Nobody had "
    "seen the ferryman since Tuesday. His boat was tied at the landing, half full of rain, and the lantern "
    "still hung from its hook. My sister said he had gone to the city to see his daughter; my father said "
    "he would be back before the harvest, as he always was. Still, we watched the water all afternoon, and "
    "when the light began to fail we lit a fire on the bank and waited, because that is what you do.",
};

// Chunks asked for while another thread cancels after `micros`: the next()
// under way or the one after it reports the cancel.
void expectCancelledAfter(Engine& engine, int micros) {
    std::atomic<bool> cancelled{false};
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(micros));
        engine.cancel();
        cancelled = true;
    });
    Engine::Chunk chunk;
    Engine::Status status;
    int after = 0;
    while ((status = engine.next(chunk)) == Engine::Status::chunk)
        if (cancelled) ++after;
    canceller.join();
    EXPECT_EQ(status, Engine::Status::cancelled);
    EXPECT_LE(after, 1) << "chunks handed out after the cancel";
}

double energy(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t k = from; k < std::min(to, s.size()); ++k) sum += double(s[k]) * s[k];
    return sum;
}

int largestStep(const std::vector<std::int16_t>& s) {
    int step = 0;
    for (std::size_t k = 1; k < s.size(); ++k) step = std::max(step, std::abs(s[k] - s[k - 1]));
    return step;
}

class EngineLive : public ::testing::TestWithParam<Preset> {};

// The same words, sentences and marks at the same places, the same length,
// each sentence within 1.5 dB of the exact level, never beyond the 0.95
// limit, and no step between neighbouring samples larger than the exact
// rendering's (at the level the live one is allowed to differ by).
TEST_P(EngineLive, DiffersFromExactOnlyInLevel) {
    const Preset& preset = GetParam();
    Engine exactEngine, liveEngine;
    exactEngine.setVoice(preset.params);
    liveEngine.setVoice(preset.params);
    const double levelAllowed = 1.5;  // dB
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 30));
        const Spoken exact = speak(exactEngine, text, SpeakOptions::Rendering::exact);
        const Spoken live = speak(liveEngine, text, SpeakOptions::Rendering::live);

        ASSERT_EQ(live.events.size(), exact.events.size());
        for (std::size_t e = 0; e < exact.events.size(); ++e) {
            EXPECT_EQ(live.events[e].type, exact.events[e].type);
            EXPECT_EQ(live.events[e].offset, exact.events[e].offset);
            EXPECT_EQ(live.events[e].length, exact.events[e].length);
            EXPECT_NEAR(double(live.events[e].sample), double(exact.events[e].sample), 0.02 * 44100);
        }
        EXPECT_NEAR(double(live.samples.size()), double(exact.samples.size()), 0.02 * double(exact.samples.size()));

        std::vector<std::size_t> sentences;
        for (const SpeechEvent& e : exact.events)
            if (e.type == SpeechEvent::Type::sentence) sentences.push_back(e.sample);
        sentences.push_back(exact.samples.size());
        for (std::size_t s = 0; s + 1 < sentences.size(); ++s) {
            const double a = energy(exact.samples, sentences[s], sentences[s + 1]);
            const double b = energy(live.samples, sentences[s], sentences[s + 1]);
            ASSERT_GT(a, 0);
            EXPECT_NEAR(10 * std::log10(b / a), 0.0, levelAllowed) << "sentence " << s;
        }

        const auto [low, high] = std::minmax_element(live.samples.begin(), live.samples.end());
        EXPECT_LE(std::max(-int(*low), int(*high)), int(0.95 * 32768));
        EXPECT_LE(largestStep(live.samples), largestStep(exact.samples) * std::pow(10, levelAllowed / 20));
    }
}

INSTANTIATE_TEST_SUITE_P(StockVoices, EngineLive, ::testing::ValuesIn(Presets::stock()), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

// A text that fits the first look-ahead is rendered whole before its first
// sample, and then exactly: a word heard live is the word of the file (in a
// voice of one layer; the first look-ahead of a harmony is shorter).
TEST(EngineLiveShort, AShortTextIsTheExactRendering) {
    for (const char* voice : {"CLASSIC", "WHISPER"}) {
        Engine engine;
        engine.setVoice(*Presets::findStock(voice));
        for (const char* text : {"Yes.", "F10", "Stop."}) {
            EXPECT_EQ(speak(engine, text, SpeakOptions::Rendering::live).samples,
                      speak(engine, text, SpeakOptions::Rendering::exact).samples)
                << voice << ": " << text;
        }
    }
}

// A cancel from another thread, at moments that land in every stage of the
// work (reading, calibrating, each layer, the effects, the hand-out): the
// next() under way or the one after it reports it, and the engine then
// speaks a text as a fresh one does.
TEST(EngineCancel, AtAnyMomentInBothWays) {
    std::string paragraph;
    for (int k = 0; k < 60; ++k) paragraph += "This long sentence takes a while to say, and more to render. ";
    const std::vector<std::int16_t> fresh = [] {
        Engine engine;
        return speak(engine, "Hello there.", SpeakOptions::Rendering::exact).samples;
    }();
    for (const auto rendering : {SpeakOptions::Rendering::exact, SpeakOptions::Rendering::live}) {
        for (const char* voice : {"CLASSIC", "CHOIR"}) {
            Engine engine;
            engine.setVoice(*Presets::findStock(voice));
            for (const int micros : {0, 50, 300, 1000, 3000, 10000, 30000}) {
                SCOPED_TRACE(std::string(voice) + (rendering == SpeakOptions::Rendering::live ? " live " : " exact ") +
                             std::to_string(micros) + " us");
                SpeakOptions options;
                options.rendering = rendering;
                engine.start(paragraph, options);
                expectCancelledAfter(engine, micros);
                engine.setVoice({});
                EXPECT_EQ(speak(engine, "Hello there.", SpeakOptions::Rendering::exact).samples, fresh);
                engine.setVoice(*Presets::findStock(voice));
            }
        }
    }
}

}  // namespace

// A player asks for chunks of its own size: the samples are the same
// whatever the size, and however the work was shared out (one thread, or
// two whose timing decides which finishes what while the other renders).
TEST(EngineLiveChunks, TheSamplesDoNotDependOnTheChunkSizeOrTheThreads) {
    const std::string text = texts.back();
    const struct {
        std::size_t chunk;
        int threads;
    } ways[] = {{1024, 2}, {7, 2}, {882, 2}, {16384, 2}, {1024, 1}, {16384, 1}};
    for (const char* voice : {"CLASSIC", "HARMONIZER"}) {
        std::vector<std::int16_t> first;
        for (const auto& way : ways) {
            Engine engine;
            engine.setVoice(*Presets::findStock(voice));
            engine.setChunkSamples(way.chunk);
            engine.setThreads(way.threads);
            const std::vector<std::int16_t> samples = speak(engine, text, SpeakOptions::Rendering::live).samples;
            if (first.empty())
                first = samples;
            else
                EXPECT_TRUE(samples == first)
                    << voice << " in chunks of " << way.chunk << " on " << way.threads << " threads";
        }
    }
}

namespace {

// What each text sounds like started alone, one after another: the samples
// joined, each text's events counted on from the samples before it.
Spoken spokenAlone(const SynthParams& voice, const std::vector<std::string>& texts) {
    Engine engine;
    engine.setVoice(voice);
    Spoken whole;
    for (const std::string& text : texts) {
        Spoken one = speak(engine, text, SpeakOptions::Rendering::live);
        for (SpeechEvent& event : one.events) event.sample += whole.samples.size();
        whole.samples.insert(whole.samples.end(), one.samples.begin(), one.samples.end());
        whole.events.insert(whole.events.end(), one.events.begin(), one.events.end());
    }
    return whole;
}

const std::vector<std::string> queuedTexts = {texts[6], texts[2], texts.back(), "   ", texts[4]};

}  // namespace

// Texts queued sound as each started alone, however they are queued (all at
// once, or each once the one before has begun) and however the worker and
// this thread shared the beginning of each while the end of the one before
// was finished.
TEST(EngineQueue, QueuedTextsSoundAsEachStartedAlone) {
    const struct {
        std::size_t chunk;
        bool asItGoes;
    } ways[] = {{1024, false}, {7, false}, {16384, false}, {1024, true}, {16384, true}};
    for (const char* voice : {"CLASSIC", "CHOIR"}) {
        const SynthParams params = *Presets::findStock(voice);
        const Spoken expected = spokenAlone(params, queuedTexts);
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(voice) + " in chunks of " + std::to_string(way.chunk) +
                         (way.asItGoes ? ", queued as it goes" : ", queued at once"));
            Engine engine;
            engine.setVoice(params);
            engine.setChunkSamples(way.chunk);
            SpeakOptions options;
            options.rendering = SpeakOptions::Rendering::live;
            engine.start(queuedTexts[0], options);
            std::size_t queued = 1;
            const auto queueNext = [&] { engine.queue(queuedTexts[queued++]); };
            if (!way.asItGoes)
                while (queued < queuedTexts.size()) queueNext();
            Spoken out;
            Engine::Chunk chunk;
            std::size_t started = 0;  // samples before the latest start
            for (;;) {
                if (queued < queuedTexts.size() && !engine.queued()) queueNext();
                if (engine.next(chunk) == Engine::Status::chunk) {
                    out.samples.insert(out.samples.end(), chunk.samples.begin(), chunk.samples.end());
                    for (SpeechEvent event : chunk.events) {
                        event.sample += started;
                        out.events.push_back(event);
                    }
                } else if (queued < queuedTexts.size()) {
                    // The engine went through a silent text before the next was queued.
                    started = out.samples.size();
                    engine.start(queuedTexts[queued++], options);
                } else {
                    break;
                }
            }
            EXPECT_FALSE(engine.queued());
            EXPECT_TRUE(out.samples == expected.samples);
            EXPECT_EQ(out.events, expected.events);
        }
    }
}

// A voice set while a text is spoken speaks from the next queued text on,
// even when the engine had begun that text in the voice before.
TEST(EngineQueue, AVoiceSetWhileSpeakingSpeaksTheNextText) {
    const SynthParams classic = *Presets::findStock("CLASSIC"), choir = *Presets::findStock("CHOIR");
    Spoken expected = spokenAlone(classic, {texts[2]});
    const Spoken second = spokenAlone(choir, {texts[6]});
    expected.samples.insert(expected.samples.end(), second.samples.begin(), second.samples.end());

    Engine engine;
    engine.setVoice(classic);
    SpeakOptions options;
    options.rendering = SpeakOptions::Rendering::live;
    engine.start(texts[2], options);
    engine.queue(texts[6]);
    std::vector<std::int16_t> samples;
    Engine::Chunk chunk;
    ASSERT_EQ(engine.next(chunk), Engine::Status::chunk);
    samples.assign(chunk.samples.begin(), chunk.samples.end());
    engine.setVoice(choir);
    while (engine.next(chunk) == Engine::Status::chunk)
        samples.insert(samples.end(), chunk.samples.begin(), chunk.samples.end());
    EXPECT_TRUE(samples == expected.samples);
}

// A cancel, wherever it lands (in a text, or while the worker begins the
// next), ends the queued texts too: the engine then speaks as a fresh one.
TEST(EngineQueue, ACancelEndsTheQueuedTextsToo) {
    const std::vector<std::int16_t> fresh = [] {
        Engine engine;
        return speak(engine, "Hello there.", SpeakOptions::Rendering::live).samples;
    }();
    Engine engine;
    for (const int micros : {0, 300, 1000, 3000, 6000, 10000, 20000, 40000}) {
        SCOPED_TRACE(std::to_string(micros) + " us");
        SpeakOptions options;
        options.rendering = SpeakOptions::Rendering::live;
        engine.start(queuedTexts[0], options);
        for (std::size_t k = 1; k < queuedTexts.size(); ++k) engine.queue(queuedTexts[k]);
        expectCancelledAfter(engine, micros);
        EXPECT_FALSE(engine.queued());
        EXPECT_EQ(speak(engine, "Hello there.", SpeakOptions::Rendering::live).samples, fresh);
    }
}
