#include "Phonemes.h"

namespace {

using T = PhonemeType;

Phoneme formantPhoneme(T type, Formants f, double d) {
    Phoneme p;
    p.t = type;
    p.f = f;
    p.d = d;
    return p;
}

Phoneme diphthong(Formants from, Formants to, double d) {
    Phoneme p = formantPhoneme(T::diphthong, from, d);
    p.f2 = to;
    return p;
}

Phoneme fricative(std::optional<Formants> f, double d, double nf, double nb, double amp, bool voiced,
                  bool sibilant) {
    Phoneme p;
    p.t = T::fricative;
    p.f = f;
    p.d = d;
    p.nf = nf;
    p.nb = nb;
    p.amp = amp;
    p.voiced = voiced;
    p.sibilant = sibilant;
    return p;
}

Phoneme stop(Formants loc, double d, double bf, double bb, bool voiced, bool asp) {
    Phoneme p;
    p.t = T::stop;
    p.loc = loc;
    p.d = d;
    p.bf = bf;
    p.bb = bb;
    p.voiced = voiced;
    p.asp = asp;
    return p;
}

Phoneme affricate(std::vector<std::string> parts, double d) {
    Phoneme p;
    p.t = T::affricate;
    p.d = d;
    p.parts = std::move(parts);
    return p;
}

Phoneme aspirate(double d) {
    Phoneme p;
    p.t = T::aspirate;
    p.d = d;
    return p;
}

std::unordered_map<std::string, Phoneme> buildTable() {
    return {
        {"IY", formantPhoneme(T::vowel, {270, 2290, 3010}, 130)},
        {"IH", formantPhoneme(T::vowel, {390, 1990, 2550}, 100)},
        {"EH", formantPhoneme(T::vowel, {530, 1840, 2480}, 110)},
        {"AE", formantPhoneme(T::vowel, {660, 1720, 2410}, 150)},
        {"AA", formantPhoneme(T::vowel, {730, 1090, 2440}, 150)},
        {"AO", formantPhoneme(T::vowel, {570, 840, 2410}, 150)},
        {"UH", formantPhoneme(T::vowel, {440, 1020, 2240}, 100)},
        {"UW", formantPhoneme(T::vowel, {300, 870, 2240}, 130)},
        {"AH", formantPhoneme(T::vowel, {640, 1190, 2390}, 100)},
        {"ER", formantPhoneme(T::vowel, {490, 1350, 1690}, 130)},
        {"AX", formantPhoneme(T::vowel, {500, 1400, 2400}, 70)},

        {"EY", diphthong({530, 1840, 2480}, {330, 2200, 2900}, 170)},
        {"AY", diphthong({730, 1090, 2440}, {330, 2200, 2900}, 190)},
        {"OY", diphthong({570, 840, 2410}, {330, 2200, 2900}, 190)},
        {"AW", diphthong({730, 1090, 2440}, {330, 900, 2240}, 190)},
        {"OW", diphthong({570, 900, 2440}, {330, 870, 2240}, 170)},

        {"W", formantPhoneme(T::liquid, {300, 610, 2200}, 70)},
        {"Y", formantPhoneme(T::liquid, {280, 2100, 3000}, 70)},
        {"R", formantPhoneme(T::liquid, {350, 1200, 1600}, 80)},
        {"L", formantPhoneme(T::liquid, {360, 1300, 2700}, 70)},
        {"M", formantPhoneme(T::nasal, {280, 900, 2200}, 85)},
        {"N", formantPhoneme(T::nasal, {280, 1700, 2600}, 85)},
        {"NG", formantPhoneme(T::nasal, {280, 2300, 2750}, 95)},

        {"S", fricative(std::nullopt, 110, 6500, 2500, 0.45, false, true)},
        {"SH", fricative(std::nullopt, 110, 2800, 1600, 1.2, false, true)},
        {"F", fricative(std::nullopt, 100, 3500, 6000, 0.45, false, false)},
        {"TH", fricative(std::nullopt, 90, 3500, 6000, 0.35, false, false)},
        {"V", fricative(Formants{300, 1130, 2400}, 70, 3500, 6000, 0.35, true, false)},
        {"Z", fricative(Formants{300, 1600, 2600}, 90, 6500, 2500, 0.36, true, true)},
        {"DH", fricative(Formants{300, 1400, 2500}, 60, 3500, 6000, 0.3, true, false)},
        {"ZH", fricative(Formants{300, 1800, 2500}, 90, 2800, 1600, 0.95, true, true)},

        {"HH", aspirate(75)},

        {"P", stop({400, 900, 2200}, 90, 800, 3000, false, true)},
        {"B", stop({300, 900, 2200}, 70, 800, 3000, true, false)},
        {"T", stop({400, 1700, 2600}, 90, 4500, 3000, false, true)},
        {"D", stop({300, 1700, 2600}, 70, 4500, 3000, true, false)},
        {"K", stop({400, 1800, 2200}, 100, 2000, 2000, false, true)},
        {"G", stop({300, 1800, 2200}, 80, 2000, 2000, true, false)},

        {"CH", affricate({"T", "SH"}, 100)},
        {"JH", affricate({"D", "ZH"}, 100)},
    };
}

}  // namespace

namespace Phonemes {

const std::unordered_map<std::string, Phoneme>& PHONEMES() {
    static const auto table = buildTable();
    return table;
}

const Phoneme* find(std::string_view symbol) {
    const auto& table = PHONEMES();
    const auto it = table.find(std::string(symbol));
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace Phonemes
