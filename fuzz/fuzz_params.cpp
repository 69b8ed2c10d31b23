// Voice parameters decoded from arbitrary JSON, then a short text rendered
// with whatever decoded: the samples must stay bounded and finite. (A live
// rendering would first calibrate each new voice, seconds of synthesis a
// run: too slow to fuzz; the live tests cover it in every stock voice.)
#include <cmath>
#include <cstdint>
#include <string_view>

#include "Engine.h"
#include "SynthParams.h"

using namespace vantrel;

namespace {

void check(const std::vector<float>& samples, std::size_t least, std::size_t most) {
    if (samples.size() < least || samples.size() > most) __builtin_trap();
    for (float s : samples)
        if (!std::isfinite(s) || std::fabs(s) > 0.95f) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    const auto params = decodeParams(json);
    if (!params) return 0;
    static Engine engine;  // one for the run, as a caller keeps one
    engine.setVoice(*params);
    const Engine::Rendering exact = engine.render("Hi, you.", Engine::TooLong::refuse);
    if (exact.result != Engine::Rendering::Result::done) __builtin_trap();
    check(exact.samples, 8820, exact.plannedSamples);
    return 0;
}
