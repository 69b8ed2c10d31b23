// Rendering speed of the synthesiser. The "rtf" counter is the real-time
// factor: seconds of audio rendered per second of CPU time (all threads).
#include <benchmark/benchmark.h>

#include "G2P.h"
#include "Presets.h"
#include "Synth.h"

namespace {

std::vector<PhonemeClause> greetings() {
    return G2P::convert("Greetings, human. I am Vantrel, a completely synthesized voice.");
}

void renderVoice(benchmark::State& state, const std::string& preset) {
    const auto clauses = greetings();
    const SynthParams params = *Presets::findStock(preset);
    double audioSeconds = 0;
    for (auto _ : state) {
        const auto samples = Synth::render(clauses, params);
        benchmark::DoNotOptimize(samples.data());
        audioSeconds += double(samples.size()) / Synth::sampleRate;
    }
    state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(renderVoice, classic, std::string("CLASSIC"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(renderVoice, choir, std::string("CHOIR"))->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
