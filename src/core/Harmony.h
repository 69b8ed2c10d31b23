#pragma once
// The harmony table: the voice layers of each harmony, as pitch ratios and
// amplitudes. Layers are rendered one after another and added up.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

namespace Synth {

struct Harmony {
    std::vector<double> ratios;
    std::vector<double> amps;
};

struct NamedHarmony {
    std::string_view name;  // as stored in a voice, lower case
    Harmony harmony;
};

// Every harmony, in the order a menu lists them, "off" first.
std::span<const NamedHarmony> harmonies();
const Harmony& harmony(const std::string& name);  // unknown names give "off"

}  // namespace Synth

}  // namespace vantrel
