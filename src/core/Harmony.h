#pragma once
// The harmony table: the voice layers of each harmony, as pitch ratios and
// amplitudes. Layers are rendered one after another and added up.
#include <string>
#include <vector>

namespace Synth {

struct Harmony {
    std::vector<double> ratios;
    std::vector<double> amps;
};

const Harmony& harmony(const std::string& name);  // unknown names give "off"

}  // namespace Synth
