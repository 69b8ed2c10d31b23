// Rendering speed of the synthesiser. The "rtf" counter is the real-time
// factor: seconds of audio rendered per second of CPU time (all threads).
#include <benchmark/benchmark.h>

#include <sstream>

#include "Presets.h"
#include "Synth.h"

namespace {

// "Greetings, human. I am Vantrel, a completely synthesized voice."
std::vector<PhonemeClause> greetings() {
    const auto clause = [](const std::string& symbols, char end) {
        PhonemeClause c;
        std::istringstream in(symbols);
        for (std::string s; in >> s;) c.phonemes.push_back(s);
        c.end = end;
        return c;
    };
    return {clause("G R IY T IH NG Z", ','), clause("HH Y UW M AX N", '.'),
            clause("AY _ AE M _ V AE N T R EH L", ','),
            clause("AX _ K AA M P AX L IY T L IY _ S IH N TH EH Z AY Z D _ V OY S", '.')};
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
