// The engine as the library's callers meet it: how soon the first chunk of
// a text comes, live and exact; how soon a cancel ends next(); the memory a
// live rendering of a long paragraph takes; and the CPU each way costs per
// sample. Texts are taken from GPL-3 (/usr/share/common-licenses/GPL-3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "Engine.h"
#include "Presets.h"

using namespace vantrel;

namespace {

using Clock = std::chrono::steady_clock;

std::string licence() {
    std::ifstream in("/usr/share/common-licenses/GPL-3");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The licence's text from its preamble on, folded into one paragraph of
// about `bytes` bytes (ending at a word).
std::string paragraph(std::size_t bytes) {
    std::string text = licence().substr(1500);
    while (text.size() < bytes) text += " " + text;
    text.resize(bytes);
    text.resize(text.rfind(' '));
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// The licence again and again, its paragraphs as they are, to `bytes` bytes.
std::string book(std::size_t bytes) {
    const std::string one = licence();
    std::string text;
    while (text.size() < bytes) text += one + "\n\n";
    return text;
}

SpeakOptions options(SpeakOptions::Rendering rendering) {
    SpeakOptions o;
    o.rendering = rendering;
    return o;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// From start() to the first chunk, in a warm engine (its voice calibrated by
// an earlier text), for every stock voice.
void firstChunk(benchmark::State& state, const std::string& text, SpeakOptions::Rendering rendering) {
    const Preset& preset = Presets::stock()[std::size_t(state.range(0))];
    state.SetLabel(preset.name);
    Engine engine;
    engine.setVoice(preset.params);
    Engine::Chunk chunk;
    engine.start(text, options(rendering));
    engine.next(chunk);
    for (auto _ : state) {
        const auto start = Clock::now();
        engine.start(text, options(rendering));
        engine.next(chunk);
        state.SetIterationTime(millisecondsSince(start) / 1000);
    }
}

void liveFirstChunk12KParagraph(benchmark::State& state) {
    firstChunk(state, paragraph(12000), SpeakOptions::Rendering::live);
}
void liveFirstChunk1MParagraph(benchmark::State& state) {
    firstChunk(state, paragraph(1 << 20), SpeakOptions::Rendering::live);
}
void liveFirstChunk1MText(benchmark::State& state) { firstChunk(state, book(1 << 20), SpeakOptions::Rendering::live); }
void exactFirstChunk12KParagraph(benchmark::State& state) {
    firstChunk(state, paragraph(12000), SpeakOptions::Rendering::exact);
}
BENCHMARK(liveFirstChunk12KParagraph)->DenseRange(0, 11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(liveFirstChunk1MParagraph)->DenseRange(0, 11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(liveFirstChunk1MText)->DenseRange(0, 11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(exactFirstChunk12KParagraph)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same in a fresh engine each time: the voice's calibration included.
void liveFirstChunkCold(benchmark::State& state) {
    const Preset& preset = Presets::stock()[std::size_t(state.range(0))];
    state.SetLabel(preset.name);
    const std::string text = paragraph(12000);
    for (auto _ : state) {
        Engine engine;
        engine.setVoice(preset.params);
        Engine::Chunk chunk;
        const auto start = Clock::now();
        engine.start(text, options(SpeakOptions::Rendering::live));
        engine.next(chunk);
        state.SetIterationTime(millisecondsSince(start) / 1000);
    }
}
BENCHMARK(liveFirstChunkCold)->DenseRange(0, 11)->UseManualTime()->Unit(benchmark::kMillisecond);

// A cancel at a random moment of speaking the 12 KB paragraph: from cancel()
// until next() returns cancelled. Reports the largest time seen too.
void cancel(benchmark::State& state, SpeakOptions::Rendering rendering) {
    const Preset& preset = Presets::stock()[std::size_t(state.range(0))];
    state.SetLabel(preset.name);
    const std::string text = paragraph(12000);
    Engine engine;
    engine.setVoice(preset.params);
    std::mt19937 random(1);
    double longest = 0;
    for (auto _ : state) {
        engine.start(text, options(rendering));
        std::atomic<std::int64_t> cancelledAt{0};
        std::atomic<bool> ended{false};
        std::thread speaker([&] {
            Engine::Chunk chunk;
            while (engine.next(chunk) == Engine::Status::chunk) {
            }
            ended = true;
        });
        const auto wait = std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, rendering == SpeakOptions::Rendering::live ? 20000 : 400000)(random));
        std::this_thread::sleep_for(wait);
        const auto start = Clock::now();
        engine.cancel();
        while (!ended.load()) std::this_thread::yield();
        const double ms = millisecondsSince(start);
        speaker.join();
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["longest_ms"] = longest;
}
void cancelLive(benchmark::State& state) { cancel(state, SpeakOptions::Rendering::live); }
void cancelExact(benchmark::State& state) { cancel(state, SpeakOptions::Rendering::exact); }
BENCHMARK(cancelLive)->Arg(0)->Arg(8)->Arg(9)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(cancelExact)->Arg(0)->Arg(8)->Arg(9)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

// CPU time per second of audio, both ways, over the 12 KB paragraph; and the
// peak resident memory a live rendering of an hour-long paragraph adds.
double processSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void cpuPerSample(benchmark::State& state, SpeakOptions::Rendering rendering) {
    const std::string text = paragraph(12000);
    Engine engine;
    double audio = 0, cpu = 0;
    for (auto _ : state) {
        const double before = processSeconds();
        engine.start(text, options(rendering));
        Engine::Chunk chunk;
        while (engine.next(chunk) == Engine::Status::chunk) audio += double(chunk.samples.size()) / Synth::sampleRate;
        cpu += processSeconds() - before;
    }
    state.counters["cpu_ms_per_audio_s"] = 1000 * cpu / audio;
}
void cpuLive(benchmark::State& state) { cpuPerSample(state, SpeakOptions::Rendering::live); }
void cpuExact(benchmark::State& state) { cpuPerSample(state, SpeakOptions::Rendering::exact); }
BENCHMARK(cpuLive)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(cpuExact)->Iterations(3)->Unit(benchmark::kMillisecond);

long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void liveHourMemory(benchmark::State& state) {
    std::string text = paragraph(60000);  // over an hour of speech in one paragraph
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // peak resident memory from now on
        const long before = peakKiB();
        Engine engine;
        engine.start(text, options(SpeakOptions::Rendering::live));
        Engine::Chunk chunk;
        double audio = 0;
        while (engine.next(chunk) == Engine::Status::chunk) audio += double(chunk.samples.size()) / Synth::sampleRate;
        state.counters["audio_minutes"] = audio / 60;
        state.counters["peak_added_MB"] = double(peakKiB() - before) / 1024;
    }
}
BENCHMARK(liveHourMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
