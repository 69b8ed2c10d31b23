// Letter-to-sound throughput on ordinary English prose: the first 6000 bytes
// of the GPL, normalised and converted as one text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "G2P.h"
#include "ListenerText.h"

using namespace vantrel;

namespace {

std::string gplExcerpt() {
    std::ifstream in("/usr/share/common-licenses/GPL-3", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text.substr(0, 6000);
}

void BM_Convert(benchmark::State& state) {
    const std::string text = gplExcerpt();
    if (text.empty()) {
        state.SkipWithError("cannot read /usr/share/common-licenses/GPL-3");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(G2P::convert(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Convert);

// The reading for listeners of the same prose and of desktop text thick with
// numbers, units, addresses and capitals: its budget is 1 ms per 1,000
// characters (bytes_per_second at least 1 MB/s).
const std::string& desktopText() {
    static const std::string text = [] {
        const std::string lines =
            "Battery low: 5% remaining. Download complete: report.pdf (2.3 MB) at 10:45am. "
            "Firefox 115.0.2 is available; see https://www.example.com/notes?id=42 or mail "
            "support@vantrel.example. Temperature: -3\u00B0C, wind 20 km/h. Price: $19.99, "
            "\u00A33.20 or \u20AC4,50. Press F10 or Ctrl+S. Dr. Smith met Henry VIII in 1999. "
            "SAVE VOICE, TEXT TO SPEAK, RING HZ. Caf\u00E9 M\u00FCller, \u041F\u0440\u0438\u0432\u0435\u0442. "
            "Chapter IV, 1/2 cup, 1,234,567 files, v1.3.0, x86_64, 2nd place. \U0001F600\n";
        std::string out;
        while (out.size() < 6000) out += lines;
        return out;
    }();
    return text;
}

void readForListeners(benchmark::State& state, const std::string& text) {
    if (text.empty()) {
        state.SkipWithError("no text");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(G2P::convert(ListenerText::parse(text), G2P::Lexicon::listener));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void BM_ListenerReadingProse(benchmark::State& state) { readForListeners(state, gplExcerpt()); }
BENCHMARK(BM_ListenerReadingProse);

void BM_ListenerReadingDesktopText(benchmark::State& state) { readForListeners(state, desktopText()); }
BENCHMARK(BM_ListenerReadingDesktopText);

}  // namespace
