// Voice parameters decoded from arbitrary JSON, then a short text rendered
// with whatever decoded: the buffer must stay bounded and finite.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "G2P.h"
#include "Synth.h"
#include "SynthParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    const auto params = decodeParams(json);
    if (!params) return 0;
    static const auto clauses = G2P::convert("Hi, you.");
    const auto samples = Synth::render(clauses, *params);
    if (samples.size() < 8820 || samples.size() > Synth::plannedLength(clauses, *params)) __builtin_trap();
    for (float s : samples)
        if (!std::isfinite(s) || std::fabs(s) > 0.95f) __builtin_trap();
    return 0;
}
