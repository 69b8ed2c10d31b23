// Letter-to-sound throughput on ordinary English prose: the first 6000 bytes
// of the GPL, normalised and converted as one text.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "G2P.h"

namespace {

std::string gplExcerpt()
{
    std::ifstream in("/usr/share/common-licenses/GPL-3", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return text.substr(0, 6000);
}

void BM_Convert(benchmark::State& state)
{
    const std::string text = gplExcerpt();
    if (text.empty()) {
        state.SkipWithError("cannot read /usr/share/common-licenses/GPL-3");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(G2P::convert(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Convert);

}  // namespace
