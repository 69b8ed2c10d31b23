/*
 * Builds the table of phonemes once and looks symbols up in it. The first call of all() fills the
 * map from buildTable() and keeps it for the rest of the program; find() goes through all(), so it
 * needs no set-up call. What callers get is a reference to that one map or a pointer into it.
 * Nothing alters the map afterwards, so those pointers stay good and several threads may search at
 * once.
 */
#include "Phonemes.h"

namespace vantrel {

namespace {

using T = PhonemeType;

// The vowels' formants are the averages for men of G. E. Peterson and H. L.
// Barney, "Control methods used in a study of the vowels", JASA 24(2), 1952
// (AX a neutral schwa between them); durations in milliseconds.
std::unordered_map<std::string, Phoneme> buildTable() {
    // An entry names only the fields its kind uses, and the rest keep the defaults of Phoneme: S
    // has no f, and P keeps amp at 1.0. The names must follow the order in which Phoneme declares
    // them, or the table does not compile. A diphthong moves from f to f2, so AY starts at the
    // formants of AA (730, 1090, 2440) and ends at 330, 2200, 2900. The voiced flag is set on
    // fricatives and stops only; vowels, nasals, liquids and JH leave it false, so it has to be
    // read together with t. The parts of CH and JH are keys of this same table, so renaming T, SH,
    // D or ZH means changing them too.
    return {
        {"IY", {.t = T::vowel, .f = Formants{270, 2290, 3010}, .d = 130}},
        {"IH", {.t = T::vowel, .f = Formants{390, 1990, 2550}, .d = 100}},
        {"EH", {.t = T::vowel, .f = Formants{530, 1840, 2480}, .d = 110}},
        {"AE", {.t = T::vowel, .f = Formants{660, 1720, 2410}, .d = 150}},
        {"AA", {.t = T::vowel, .f = Formants{730, 1090, 2440}, .d = 150}},
        {"AO", {.t = T::vowel, .f = Formants{570, 840, 2410}, .d = 150}},
        {"UH", {.t = T::vowel, .f = Formants{440, 1020, 2240}, .d = 100}},
        {"UW", {.t = T::vowel, .f = Formants{300, 870, 2240}, .d = 130}},
        {"AH", {.t = T::vowel, .f = Formants{640, 1190, 2390}, .d = 100}},
        {"ER", {.t = T::vowel, .f = Formants{490, 1350, 1690}, .d = 130}},
        {"AX", {.t = T::vowel, .f = Formants{500, 1400, 2400}, .d = 70}},

        {"EY", {.t = T::diphthong, .f = Formants{530, 1840, 2480}, .f2 = Formants{330, 2200, 2900}, .d = 170}},
        {"AY", {.t = T::diphthong, .f = Formants{730, 1090, 2440}, .f2 = Formants{330, 2200, 2900}, .d = 190}},
        {"OY", {.t = T::diphthong, .f = Formants{570, 840, 2410}, .f2 = Formants{330, 2200, 2900}, .d = 190}},
        {"AW", {.t = T::diphthong, .f = Formants{730, 1090, 2440}, .f2 = Formants{330, 900, 2240}, .d = 190}},
        {"OW", {.t = T::diphthong, .f = Formants{570, 900, 2440}, .f2 = Formants{330, 870, 2240}, .d = 170}},

        {"W", {.t = T::liquid, .f = Formants{300, 610, 2200}, .d = 70}},
        {"Y", {.t = T::liquid, .f = Formants{280, 2100, 3000}, .d = 70}},
        {"R", {.t = T::liquid, .f = Formants{350, 1200, 1600}, .d = 80}},
        {"L", {.t = T::liquid, .f = Formants{360, 1300, 2700}, .d = 70}},
        {"M", {.t = T::nasal, .f = Formants{280, 900, 2200}, .d = 85}},
        {"N", {.t = T::nasal, .f = Formants{280, 1700, 2600}, .d = 85}},
        {"NG", {.t = T::nasal, .f = Formants{280, 2300, 2750}, .d = 95}},

        {"S", {.t = T::fricative, .d = 110, .nf = 6500, .nb = 2500, .amp = 0.45, .sibilant = true}},
        {"SH", {.t = T::fricative, .d = 110, .nf = 2800, .nb = 1600, .amp = 1.2, .sibilant = true}},
        {"F", {.t = T::fricative, .d = 100, .nf = 3500, .nb = 6000, .amp = 0.45}},
        {"TH", {.t = T::fricative, .d = 90, .nf = 3500, .nb = 6000, .amp = 0.35}},
        {"V",
         {.t = T::fricative,
          .f = Formants{300, 1130, 2400},
          .d = 70,
          .nf = 3500,
          .nb = 6000,
          .amp = 0.35,
          .voiced = true}},
        {"Z",
         {.t = T::fricative,
          .f = Formants{300, 1600, 2600},
          .d = 90,
          .nf = 6500,
          .nb = 2500,
          .amp = 0.36,
          .voiced = true,
          .sibilant = true}},
        {"DH",
         {.t = T::fricative,
          .f = Formants{300, 1400, 2500},
          .d = 60,
          .nf = 3500,
          .nb = 6000,
          .amp = 0.3,
          .voiced = true}},
        {"ZH",
         {.t = T::fricative,
          .f = Formants{300, 1800, 2500},
          .d = 90,
          .nf = 2800,
          .nb = 1600,
          .amp = 0.95,
          .voiced = true,
          .sibilant = true}},

        {"HH", {.t = T::aspirate, .d = 75}},

        {"P", {.t = T::stop, .d = 90, .loc = Formants{400, 900, 2200}, .bf = 800, .bb = 3000, .asp = true}},
        {"B", {.t = T::stop, .d = 70, .voiced = true, .loc = Formants{300, 900, 2200}, .bf = 800, .bb = 3000}},
        {"T", {.t = T::stop, .d = 90, .loc = Formants{400, 1700, 2600}, .bf = 4500, .bb = 3000, .asp = true}},
        {"D", {.t = T::stop, .d = 70, .voiced = true, .loc = Formants{300, 1700, 2600}, .bf = 4500, .bb = 3000}},
        {"K", {.t = T::stop, .d = 100, .loc = Formants{400, 1800, 2200}, .bf = 2000, .bb = 2000, .asp = true}},
        {"G", {.t = T::stop, .d = 80, .voiced = true, .loc = Formants{300, 1800, 2200}, .bf = 2000, .bb = 2000}},

        {"CH", {.t = T::affricate, .d = 100, .parts = {"T", "SH"}}},
        {"JH", {.t = T::affricate, .d = 100, .parts = {"D", "ZH"}}},
    };
}

}  // namespace

namespace Phonemes {

const std::unordered_map<std::string, Phoneme>& all() {
    // A local static is initialised by the first caller while other threads wait, so the table is
    // never seen half built.
    static const auto table = buildTable();
    return table;
}

// The match is exact: "IY" is found, while "iy" or an empty symbol gives nullptr.
const Phoneme* find(std::string_view symbol) {
    const auto& table = all();
    // The map hashes std::string keys only, so the view is copied into one for the search.
    const auto it = table.find(std::string(symbol));
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace Phonemes

}  // namespace vantrel
