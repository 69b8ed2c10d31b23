// The saved voices as the preferences store holds them: arbitrary bytes must
// decode or fail cleanly, and what decodes must survive a round trip.
#include <cstdint>
#include <string_view>

#include "SynthParams.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view json(reinterpret_cast<const char*>(data), size);
    const auto presets = decodePresetMap(json);
    if (!presets) return 0;
    const auto again = decodePresetMap(encodePresetMap(*presets));
    if (!again || again->size() != presets->size()) __builtin_trap();
    for (const auto& [name, params] : *presets) {
        const auto it = again->find(name);
        if (it == again->end()) __builtin_trap();
        // NaN cannot come out of JSON, so equality must hold field by field.
        if (!(it->second == params)) __builtin_trap();
    }
    return 0;
}
