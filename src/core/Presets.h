#pragma once
// The twelve stock voices, in menu order.
#include <string>
#include <string_view>
#include <vector>

#include "SynthParams.h"

namespace vantrel {

struct Preset {
    std::string name;  // upper case
    SynthParams params;
};

namespace Presets {

const std::vector<Preset>& stock();
const SynthParams* findStock(const std::string& exactName);
// The stock voice a user typed, in any case (full Unicode upper-casing, no
// trimming), as --preset names one.
const SynthParams* findStockAnyCase(std::string_view typed);
// The line that refuses such a name: "unknown preset NAME; available: ...".
std::string unknownPresetLine(std::string_view typed);

}  // namespace Presets

}  // namespace vantrel
