#pragma once
// The twelve stock voices, in menu order.
#include <string>
#include <vector>

#include "SynthParams.h"

struct Preset {
    std::string name;  // upper case
    SynthParams params;
};

namespace Presets {

const std::vector<Preset>& stock();
const SynthParams* findStock(const std::string& exactName);

}  // namespace Presets
