#pragma once
// The reference renders in tests/golden, made by an independent
// implementation: the greeting in every stock voice, one WAV file each.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace GoldenFiles {

inline const std::string greeting = "Greetings, human. I am Vantrel, a completely synthesized voice.";

// greetings-<name in lower case, blanks as dashes>.wav
inline std::string wavNameFor(std::string voice) {
    std::transform(voice.begin(), voice.end(), voice.begin(),
                   [](unsigned char c) { return c == ' ' ? '-' : char(std::tolower(c)); });
    return "greetings-" + voice + ".wav";
}

// The file's bytes; none when it cannot be read.
inline std::vector<std::uint8_t> wavFor(const std::string& voice) {
    std::ifstream in(std::string(VANTREL_GOLDEN_DIR) + "/" + wavNameFor(voice), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 16-bit samples after the 44-byte header.
inline std::vector<std::int16_t> samplesFor(const std::string& voice) {
    const std::vector<std::uint8_t> wav = wavFor(voice);
    std::vector<std::int16_t> samples;
    for (std::size_t k = 44; k + 1 < wav.size(); k += 2) samples.push_back(std::int16_t(wav[k] | (wav[k + 1] << 8)));
    return samples;
}

}  // namespace GoldenFiles
