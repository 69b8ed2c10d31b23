#pragma once
// Keeps failure messages readable: a stock voice is named, not dumped as bytes.
#include <ostream>

#include "Presets.h"

inline void PrintTo(const vantrel::Preset& preset, std::ostream* out) { *out << preset.name; }
