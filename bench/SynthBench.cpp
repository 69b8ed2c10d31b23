// Rendering speed of the synthesiser. The "rtf" counter is the real-time
// factor: seconds of audio rendered per second of CPU time (all threads).
#include <benchmark/benchmark.h>

#include "Engine.h"
#include "Presets.h"

using namespace vantrel;

namespace {

constexpr std::string_view greetings = "Greetings, human. I am Vantrel, a completely synthesized voice.";

// A caller's thread whose AVX registers have their upper halves in use, as
// a Qt application's main thread has them, and threads started from it.
void useUpperHalves() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx")) __asm__ volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15");
#endif
}

void renderVoice(benchmark::State& state, const std::string& preset, bool upperHalvesInUse = false) {
    Engine engine;
    engine.setVoice(*Presets::findStock(preset));
    double audioSeconds = 0;
    for (auto _ : state) {
        if (upperHalvesInUse) useUpperHalves();
        const auto rendering = engine.render(greetings, Engine::TooLong::refuse);
        benchmark::DoNotOptimize(rendering.samples.data());
        audioSeconds += double(rendering.samples.size()) / Synth::sampleRate;
    }
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(renderVoice, classic, std::string("CLASSIC"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(renderVoice, choir, std::string("CHOIR"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// Must take as long as classic: the renderer clears the upper halves first.
BENCHMARK_CAPTURE(renderVoice, classic_upper_halves_in_use, std::string("CLASSIC"), true)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
