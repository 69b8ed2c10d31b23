// The speech engine: streamed chunks against the reference renderings,
// events against the texts they point into, cancel, prosody, utterances.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "Engine.h"
#include "GoldenFiles.h"
#include "Presets.h"

using namespace vantrel;

namespace {

// The reference samples belong to this very text, so the comparison with them has to speak it
// unchanged.
const std::string& greetings = GoldenFiles::greeting;

// What one run of the engine handed out, joined together. The events keep the sample positions the
// engine gave them, which count from the start of the whole text and so need no shift when chunks
// are joined.
struct Spoken {
    std::vector<std::int16_t> samples;
    std::vector<SpeechEvent> events;
    std::size_t chunks = 0;
    // Holds the status that ended the loop in speak(), so a test can tell a finished text from a
    // cancelled one.
    Engine::Status end = Engine::Status::finished;
};

// Drains the engine until next() returns something other than a chunk. The engine comes from the
// caller, so its voice, prosody and limits apply, and a test can speak several texts with one
// engine. The same Chunk is passed to each call, so its contents are copied out before the next
// one.
Spoken speak(Engine& engine, std::string_view text, SpeakOptions options = {}) {
    engine.start(text, options);
    Spoken out;
    Engine::Chunk chunk;
    Engine::Status status;
    while ((status = engine.next(chunk)) == Engine::Status::chunk) {
        out.samples.insert(out.samples.end(), chunk.samples.begin(), chunk.samples.end());
        out.events.insert(out.events.end(), chunk.events.begin(), chunk.events.end());
        ++out.chunks;
    }
    out.end = status;
    return out;
}

// A new engine for each call: nothing set or spoken earlier can influence the result, which makes
// it the yardstick for the tests that reuse an engine.
Spoken speak(std::string_view text, SpeakOptions options = {}, SynthParams voice = {}) {
    Engine engine;
    engine.setVoice(voice);
    return speak(engine, text, options);
}

// The text must be the same bytes that were spoken, markup included for SSML, because the offsets
// count in them. An offset beyond the end makes substr throw; a length that runs too far is merely
// cut.
std::string slice(std::string_view text, const SpeechEvent& e) { return std::string(text.substr(e.offset, e.length)); }

std::vector<std::string> wordsOf(std::string_view text, const std::vector<SpeechEvent>& events) {
    std::vector<std::string> words;
    for (const auto& e : events)
        if (e.type == SpeechEvent::Type::word) words.push_back(slice(text, e));
    return words;
}

// ---- samples ----

TEST(EngineStream, ChunksJoinToTheReferenceRenderingInEveryStockVoice) {
    for (const Preset& preset : Presets::stock()) {
        const auto expected = GoldenFiles::samplesFor(preset.name);
        // Stops the test when a voice has no reference samples, before anything is compared with
        // an empty list.
        ASSERT_FALSE(expected.empty()) << preset.name;
        const Spoken spoken = speak(greetings, {}, preset.params);
        EXPECT_EQ(spoken.end, Engine::Status::finished);
        EXPECT_GT(spoken.chunks, 100u) << "handed out in chunks";
        // The vectors are compared inside EXPECT_TRUE so that a mismatch prints the voice's name
        // and not the samples.
        EXPECT_TRUE(spoken.samples == expected) << preset.name;
    }
}

TEST(EngineStream, ParagraphsAndLinesAreUtterancesOfTheirOwn) {
    const auto one = speak("Hello there.").samples;
    const auto two = speak("How are you?").samples;
    // The expected audio is the two renderings end to end: nothing is put between utterances and
    // nothing is trimmed where they meet.
    std::vector<std::int16_t> both = one;
    both.insert(both.end(), two.begin(), two.end());

    EXPECT_EQ(speak("Hello there.\n\nHow are you?").samples, both);
    EXPECT_EQ(speak("Hello there.\n \t\n\n\nHow are you?\n\n").samples, both) << "blank lines of spaces";
    EXPECT_EQ(speak("Hello there.\nHow are you?", {.split = UtteranceBounds::Split::lines}).samples, both);
    EXPECT_NE(speak("Hello there.\nHow are you?").samples, both) << "one paragraph over two lines";
    EXPECT_TRUE(speak("").samples.empty());
    EXPECT_TRUE(speak("  \n\n ?! \n\n").samples.empty()) << "utterances without words are skipped";
}

TEST(EngineStream, AnUtteranceBeyondTheLimitIsSplitAtClauseEnds) {
    Engine engine;
    const auto firstTwo = speak("Hello there. How are you?").samples;
    // The limit counts samples. Set to the exact length of the first two sentences, it lets them
    // stay together, since an utterance may be as long as the limit, and the third has to start an
    // utterance of its own.
    engine.setLongestUtterance(firstTwo.size());
    const std::string text = "Hello there. How are you? I am fine.";
    const Spoken spoken = speak(engine, text);
    std::vector<std::int16_t> expected = firstTwo;
    const auto last = speak("I am fine.").samples;
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_EQ(spoken.samples, expected);
    EXPECT_EQ(wordsOf(text, spoken.events),
              (std::vector<std::string>{"Hello", "there", "How", "are", "you", "I", "am", "fine"}));

    // One clause longer than the limit is split inside it; every word is still heard and reported once.
    const std::string clause = "one two three four five six seven eight nine ten eleven twelve";
    // 44100 samples are one second, too short for the twelve words, and the clause has no
    // punctuation to split at.
    engine.setLongestUtterance(44100);
    const Spoken parts = speak(engine, clause);
    EXPECT_EQ(wordsOf(clause, parts.events),
              (std::vector<std::string>{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                                        "eleven", "twelve"}));
    EXPECT_GT(parts.samples.size(), speak(clause).samples.size()) << "each part has its own lead-in and tail";
}

// ---- events ----

TEST(EngineEvents, WordsAndSentencesPointIntoTheText) {
    // The text mixes what a word's slice leaves out (comma, quotes, semicolon) with what separates
    // words: "brown-fox" gives two events, "42" only one. A sentence's slice keeps its quotes and
    // its closing mark, and the semicolon does not end it.
    const std::string text = "Hello, world. \"Quick\" brown-fox; 42 jumps!\n\nAnd again?";
    const Spoken spoken = speak(text);
    EXPECT_EQ(wordsOf(text, spoken.events),
              (std::vector<std::string>{"Hello", "world", "Quick", "brown", "fox", "42", "jumps", "And", "again"}));
    std::vector<std::string> sentences;
    std::uint64_t last = 0;
    for (const auto& e : spoken.events) {
        EXPECT_LE(e.offset + e.length, text.size());
        // Equal positions are allowed, because a sentence and its first word may begin at the same
        // sample.
        EXPECT_GE(e.sample, last) << "in order";
        EXPECT_LT(e.sample, spoken.samples.size());
        last = e.sample;
        if (e.type == SpeechEvent::Type::sentence) sentences.push_back(slice(text, e));
    }
    EXPECT_EQ(sentences, (std::vector<std::string>{"Hello, world.", "\"Quick\" brown-fox; 42 jumps!", "And again?"}));
}

TEST(EngineEvents, WordsSoundWhereTheTimelinePutsThem) {
    // "a a": AX (70 ms), a 45 ms gap, AX. The first word starts after the
    // 50 ms lead-in, the second 115 ms later.
    const Spoken spoken = speak("a a");
    std::vector<std::uint64_t> starts;
    for (const auto& e : spoken.events)
        if (e.type == SpeechEvent::Type::word) starts.push_back(e.sample);
    ASSERT_EQ(starts.size(), 2u);
    // 50 ms at 44100 samples a second are 2205 samples.
    EXPECT_EQ(starts[0], 2205u);
    // 0.115 s are 5071.5 samples, so the second word is due at 7276.5; the tolerance covers
    // rounding to whole samples.
    EXPECT_NEAR(double(starts[1]), 2205 + 0.115 * 44100, 1.5);

    // In a second paragraph, positions count from the start of the text's audio.
    const auto first = speak("a").samples.size();
    const Spoken two = speak("a\n\na");
    // The second paragraph has a lead-in of its own, so its word comes 2205 samples after the end
    // of the first paragraph's audio.
    EXPECT_EQ(two.events.back().sample, first + 2205);
}

TEST(EngineEvents, InvalidUtf8OffsetsStayInTheCallersBytes) {
    // The byte \xe9 before a space is not valid UTF-8. It is left out of the word before it, yet
    // still counts as one byte, or the slices after it would be shifted. The three-byte quote
    // sequences stay inside their word's slice, unlike the plain quotes in the test above.
    const std::string text = "caf\xe9 \xe2\x80\x98quoted\xe2\x80\x99 word";
    const Spoken spoken = speak(text);
    EXPECT_EQ(wordsOf(text, spoken.events),
              (std::vector<std::string>{"caf", "\xe2\x80\x98quoted\xe2\x80\x99", "word"}));
}

TEST(EngineSsml, MarkAfterASentenceEndComesOnceBetweenTheSentences) {
    const std::string ssml = "<speak>Hello there.<mark name=\"__spd_1\"/> How are you?<mark name=\"end\"/></speak>";
    const Spoken spoken = speak(ssml, {.ssml = true});
    // Events of the three types go into one list, since the order between them is what is tested:
    // a mark after a full stop belongs behind the last word of that sentence and before the event
    // of the next.
    std::vector<std::string> order;
    for (const auto& e : spoken.events) {
        if (e.type == SpeechEvent::Type::mark) {
            order.push_back("mark " + e.name);
            EXPECT_EQ(e.length, 0u);
            // A mark has no length in the text; its offset is that of the opening bracket of its
            // tag.
            EXPECT_EQ(ssml.substr(e.offset, 5), "<mark");
        } else {
            order.push_back((e.type == SpeechEvent::Type::word ? "word " : "sentence ") + slice(ssml, e));
        }
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"sentence Hello there.", "word Hello", "word there", "mark __spd_1",
                                        "sentence How are you?", "word How", "word are", "word you", "mark end"}));
    // The marked audio is the same as without the marks.
    EXPECT_EQ(spoken.samples, speak("Hello there. How are you?").samples);
}

TEST(EngineSsml, WordsPointIntoTheMarkupAsGiven) {
    const std::string ssml =
        "<?xml version=\"1.0\"?><speak><p><s>Fish &amp; chips</s><s>caf&#233; <emphasis>now</emphasis></s></p></speak>";
    const Spoken spoken = speak(ssml, {.ssml = true});
    // The slices are cut from the markup, so a character reference comes back as it was written,
    // "caf&#233;", and not as the letter it stands for. The "&amp;" gives no word event.
    EXPECT_EQ(wordsOf(ssml, spoken.events), (std::vector<std::string>{"Fish", "chips", "caf&#233;", "now"}));
}

TEST(EngineSsml, BreaksPauseAndProsodyChangesThePart) {
    const auto plain = speak("Hello world.").samples.size();
    const auto paused = speak("<speak>Hello <break time=\"500ms\"/> world.</speak>", {.ssml = true}).samples.size();
    // The 500 ms add 22050 samples to the plain length, give or take two for rounding.
    EXPECT_NEAR(double(paused) - double(plain), 0.5 * 44100, 2);
    const auto fast = speak("<speak><prosody rate=\"200%\">Hello world.</prosody></speak>", {.ssml = true});
    // Twice the rate would halve the length if everything shrank with it; 0.7 leaves room for the
    // parts that keep their length.
    EXPECT_LT(fast.samples.size(), plain * 0.7);
    const auto quiet = speak("<speak><prosody volume=\"silent\">Hello world.</prosody></speak>", {.ssml = true});
    EXPECT_TRUE(std::all_of(quiet.samples.begin(), quiet.samples.end(), [](std::int16_t s) { return s == 0; }));
}

// ---- cancel and threads ----

TEST(EngineCancel, StopsWithinAFewChunksFromAnotherThreadAndIsReadyAtOnce) {
    Engine engine;
    std::string book;
    for (int k = 0; k < 40; ++k) book += "This is a long sentence that takes a while to say. ";
    engine.start(book);
    Engine::Chunk chunk;
    ASSERT_EQ(engine.next(chunk), Engine::Status::chunk);
    // The thread is joined at once, so cancel() has returned before the next call of next(), and
    // the count of chunks below does not depend on timing.
    std::thread([&] { engine.cancel(); }).join();
    int chunks = 0;
    Engine::Status status;
    while ((status = engine.next(chunk)) == Engine::Status::chunk) ++chunks;
    EXPECT_EQ(status, Engine::Status::cancelled);
    EXPECT_LE(chunks, 1);
    // The cancelled engine is started again with no reset in between and must sound like a new
    // one: no samples or state of the book may be left over.
    EXPECT_EQ(speak(engine, "Hello there.").samples, speak("Hello there.").samples);

    // Cancelled while rendering: next() comes back without its utterance.
    engine.start(book);
    std::atomic<bool> started{false};
    // The thread spins until the flag is set, so the time it takes to start does not delay the
    // cancel; it then falls close to the first next(), where the long utterance is rendered.
    std::thread canceller([&] {
        while (!started.load()) std::this_thread::yield();
        engine.cancel();
    });
    started = true;
    while ((status = engine.next(chunk)) == Engine::Status::chunk) {
    }
    // Joined before the test goes on, because the thread uses the engine and the flag, both local
    // to this test.
    canceller.join();
    EXPECT_EQ(status, Engine::Status::cancelled);
}

// Progress is that of the rendering under way: seen from another thread it
// grows from 0 to 1, and the next rendering starts again from 0.
TEST(EngineProgress, RisesToOneInEveryRendering) {
    Engine engine;
    std::string book;
    for (int k = 0; k < 20; ++k) book += "This is a long sentence that takes a while to say. ";
    for (int round = 0; round < 2; ++round) {
        std::atomic<bool> done{false};
        std::vector<double> seen;
        // Only the watcher writes to seen, and the test reads it after the join, so the vector
        // needs no lock. The one-millisecond sleep sets how finely the progress is sampled.
        std::thread watcher([&] {
            while (!done.load()) {
                seen.push_back(engine.progress());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const Engine::Rendering rendering = engine.render(book, Engine::TooLong::refuse);
        done = true;
        watcher.join();
        ASSERT_EQ(rendering.result, Engine::Rendering::Result::done);
        EXPECT_EQ(engine.progress(), 1.0);
        EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0 && p < 1; }));
        // From the first sight of this rendering's work on, it never falls.
        const auto begun = std::find_if(seen.begin(), seen.end(), [](double p) { return p < 1; });
        EXPECT_TRUE(std::is_sorted(begun, seen.end()));
        EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 1.0);
    }
}

TEST(EngineThreads, EnginesInParallelEqualOneAfterAnother) {
    const std::vector<std::string> texts = {greetings, "The quick brown fox jumps over the lazy dog.",
                                            "<speak>One <mark name=\"m\"/>two.</speak>"};
    std::vector<Spoken> serial;
    // Text k is spoken in stock voice k * 4, that is 0, 4 and 8, so there must be at least nine
    // stock voices. Only the text at index 2 is markup.
    for (std::size_t k = 0; k < texts.size(); ++k)
        serial.push_back(speak(texts[k], {.ssml = k == 2}, Presets::stock()[k * 4].params));
    // Sized before the threads start: each one writes to its own element and the vector never
    // grows under them. The index is captured by copy, since the loop goes on changing k while the
    // threads run.
    std::vector<Spoken> parallel(texts.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < texts.size(); ++k)
        threads.emplace_back(
            [&, k] { parallel[k] = speak(texts[k], {.ssml = k == 2}, Presets::stock()[k * 4].params); });
    for (auto& t : threads) t.join();
    for (std::size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(parallel[k].samples, serial[k].samples);
        EXPECT_EQ(parallel[k].events, serial[k].events);
    }
}

// ---- prosody ----

TEST(EngineProsody, RateDividesEveryDurationButTheBursts) {
    std::string page;
    for (int k = 0; k < 6; ++k) page += "The cat sat on the mat and looked at the dog. ";
    // Gives the length in seconds less 0.2, so that a constant part of that size does not pull the
    // ratios towards 1. It uses EXPECT_TRUE because an ASSERT cannot stand in a function that
    // returns a value.
    const auto lengthAt = [&](int rate) {
        Engine engine;
        EXPECT_TRUE(engine.setProsody({rate, 0, 0}));
        return double(speak(engine, page).samples.size()) / 44100 - 0.2;
    };
    const double normal = lengthAt(0);
    // A sixth would be 0.167; the accepted range of 0.16 to 0.24 lies mostly above it, as the
    // bursts do not shrink.
    EXPECT_NEAR(lengthAt(100) / normal, 0.2, 0.04) << "six times the pace, the 14 ms bursts stay";
    // The scale is not symmetrical: -100 doubles the durations, while +100 divides them by about
    // six.
    EXPECT_NEAR(lengthAt(-100) / normal, 2.0, 0.06);
    // Halfway up the scale the pace is the square root of six, about 2.45, and not the mean of 1
    // and 6, so the ratio is near 0.41.
    EXPECT_NEAR(lengthAt(50) / normal, 1 / std::sqrt(6.0), 0.04);
}

TEST(EngineProsody, PitchAndVolume) {
    Engine raised;
    ASSERT_TRUE(raised.setProsody({0, 100, 0}));
    SynthParams octave;
    // Doubling the default pitch has to give exactly the samples of a voice set to 220, so the
    // prosody must act like a change of the voice's own pitch.
    octave.pitch = 220;
    EXPECT_EQ(speak(raised, "Hello.").samples, speak("Hello.", {}, octave).samples) << "2^(100/100) = 2";

    Engine half;
    ASSERT_TRUE(half.setProsody({0, 0, -50}));
    const auto full = speak("Hello.").samples;
    const auto quiet = speak(half, "Hello.").samples;
    // An assertion, because the loop below uses one index for both vectors.
    ASSERT_EQ(full.size(), quiet.size());
    // Volume works on the amplitude in a straight line: -50 halves each sample. The tolerance of 1
    // covers rounding to whole numbers.
    for (std::size_t k = 0; k < full.size(); ++k) ASSERT_NEAR(quiet[k], full[k] / 2.0, 1.0) << k;

    Engine silent;
    ASSERT_TRUE(silent.setProsody({0, 0, -100}));
    const auto none = speak(silent, "Hello.").samples;
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](std::int16_t s) { return s == 0; }));

    // Each case has one value out of range and two good ones; a single bad value is enough to
    // refuse the whole setting.
    for (const Prosody& bad : {Prosody{101, 0, 0}, Prosody{0, -101, 0}, Prosody{0, 0, 200}})
        EXPECT_FALSE(raised.setProsody(bad));
    EXPECT_EQ(raised.prosody().pitch, 100) << "a refused setting changes nothing";
}

}  // namespace

namespace {

// The process's resident memory in bytes.
std::size_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

}  // namespace

// An exact minute of speech needs tens of megabytes while it is rendered;
// once it has been handed out, the engine gives them back before the next
// utterance of the same text.
TEST(EngineMemory, AnUtteranceLeavesAtMostAFewMegabytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer holds freed memory back on purpose";
#endif
    std::string minute;
    for (int k = 0; k < 25; ++k) minute += "The quick brown fox jumps over a lazy dog. ";
    Engine engine;
    const std::size_t first = speak(engine, minute).samples.size();
    ASSERT_GT(first, 50u * 44100);
    // Measured after a full rendering of the same minute, so that memory the process keeps after
    // its first use is already in the figure and only what stays behind from the next rendering
    // counts.
    const std::size_t before = residentBytes();
    engine.start(minute + "\n\n" + greetings);
    Engine::Chunk chunk;
    std::size_t handedOut = 0, inSecond = 0;
    while (engine.next(chunk) == Engine::Status::chunk) {
        handedOut += chunk.samples.size();
        // Taken once, when more than a second of the second paragraph has been handed out. The
        // first paragraph is an utterance of its own and so again has the length first, which
        // places the reading after its end.
        if (handedOut > first + 44100 && inSecond == 0) inSecond = residentBytes();
    }
    // A zero means that the second utterance never got that far or that the memory could not be
    // read.
    ASSERT_GT(inSecond, 0u);
    // The margin is 8 MiB. It is added to before and not checked as a difference, because the
    // unsigned subtraction would wrap if the process had shrunk.
    EXPECT_LT(inSecond, before + (8u << 20)) << "before " << before << ", in the second utterance " << inSecond;
}
