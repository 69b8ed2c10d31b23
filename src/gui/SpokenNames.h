#pragma once
// What a screen reader says for each voice parameter: its label in words,
// in sentence case, where the screen shows the theme's capitals and
// abbreviations ("RING HZ" is heard as "Ring frequency").
#include <QString>
#include <array>
#include <string_view>

namespace SpokenNames {

struct Entry {
    std::string_view key;  // the parameter's key in the voice table
    const char* name;
};

inline constexpr std::array<Entry, 14> parameters{{
    {"pitch", "Pitch"},
    {"speed", "Speed"},
    {"glide", "Glide"},
    {"vibDepth", "Vibrato"},
    {"vibRate", "Vibrato rate"},
    {"character", "Character"},
    {"drive", "Drive"},
    {"breath", "Breath"},
    {"ringMod", "Ring modulation"},
    {"ringHz", "Ring frequency"},
    {"flange", "Flange"},
    {"flat", "Monotone"},
    {"harmony", "Harmony"},
    {"sibilance", "Sibilance"},
}};

// The spoken name of the parameter with that key; the key itself for one
// the table does not know.
inline QString parameter(std::string_view key) {
    for (const Entry& entry : parameters)
        if (entry.key == key) return QString::fromLatin1(entry.name);
    return QString::fromUtf8(key.data(), qsizetype(key.size()));
}

}  // namespace SpokenNames
