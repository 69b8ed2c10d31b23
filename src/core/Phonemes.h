#pragma once
// The phoneme inventory: the acoustic description of each of the 40 symbols.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {

enum class PhonemeType { vowel, diphthong, liquid, nasal, fricative, aspirate, stop, affricate };

using Formants = std::array<double, 3>;

struct Phoneme {
    PhonemeType t = PhonemeType::vowel;
    std::optional<Formants> f;   // formant targets F1..F3 (diphthongs: start)
    std::optional<Formants> f2;  // diphthong end targets
    double d = 0;                // nominal duration, ms
    double nf = 0, nb = 0;       // frication resonator centre and bandwidth
    double amp = 1.0;            // frication amplitude
    bool voiced = false;
    std::optional<Formants> loc;  // stop locus
    double bf = 0, bb = 0;        // burst resonator centre and bandwidth
    bool asp = false;
    std::vector<std::string> parts;  // affricate components
    bool sibilant = false;
};

namespace Phonemes {

const std::unordered_map<std::string, Phoneme>& all();
const Phoneme* find(std::string_view symbol);  // nullptr when not in the inventory

}  // namespace Phonemes

}  // namespace vantrel
