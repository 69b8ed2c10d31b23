#include "Harmony.h"

#include <array>

namespace vantrel {

namespace Synth {

// Ratios of the equal-tempered intervals: 1.4983 a fifth, 1.1892 a minor and
// 1.2599 a major third; detune spreads about a fifth of a semitone each way.
std::span<const NamedHarmony> harmonies() {
    static const std::array<NamedHarmony, 6> table{{
        {"off", {{1.0}, {1.0}}},
        {"detune", {{0.988, 1.0, 1.013}, {0.8, 1.0, 0.8}}},
        {"octaves", {{0.5, 1.0, 2.0}, {0.7, 1.0, 0.45}}},
        {"fifth", {{1.0, 1.4983}, {1.0, 0.8}}},
        {"minor", {{1.0, 1.1892, 1.4983}, {1.0, 0.8, 0.75}}},
        {"major", {{1.0, 1.2599, 1.4983}, {1.0, 0.8, 0.75}}},
    }};
    return table;
}

const Harmony& harmony(const std::string& name) {
    for (const NamedHarmony& row : harmonies())
        if (row.name == name) return row.harmony;
    return harmonies().front().harmony;
}

}  // namespace Synth

}  // namespace vantrel
