/*
 * Applies one name=value pair to the settings. apply compares the name in exact case, then hands
 * the value to applyLevel for numbers or applyWord for words from a table. Both write to the
 * target only once the value is accepted, so an invalid one leaves the earlier setting in place.
 */
#include "SpeechSettings.h"

#include <array>

#include "AsciiCase.h"
#include "Prosody.h"
#include "VoiceTypes.h"
#include "WholeNumber.h"

using namespace vantrel;

namespace Speechd {

namespace {

using Result = SpeechSettings::Result;

// On the engine's prosody scale, written as every whole number the program reads is.
Result applyLevel(int& target, std::string_view value) {
    const auto number = wholeNumber(value, Prosody::lowest, Prosody::highest);
    if (!number) return Result::invalid;
    target = *number;
    return Result::applied;
}

// T and N come from the table passed in, so one function serves the enum settings and the on/off
// one. Words match in any case: "Some" sets Punctuation::some.
template <class T, std::size_t N>
Result applyWord(T& target, std::string_view value, const std::array<std::pair<std::string_view, T>, N>& words) {
    for (const auto& [word, meaning] : words) {
        if (equalsIgnoringCase(word, value)) {
            target = meaning;
            return Result::applied;
        }
    }
    return Result::invalid;
}

constexpr std::array<std::pair<std::string_view, Punctuation>, 4> punctuationWords{
    {{"none", Punctuation::none}, {"some", Punctuation::some}, {"most", Punctuation::most}, {"all", Punctuation::all}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> spellingWords{{{"on", true}, {"off", false}}};
constexpr std::array<std::pair<std::string_view, CapitalLetters>, 3> capitalWords{
    {{"none", CapitalLetters::none}, {"spell", CapitalLetters::spell}, {"icon", CapitalLetters::icon}}};

}  // namespace

Result SpeechSettings::apply(std::string_view name, std::string_view value) {
    if (name == "rate") return applyLevel(rate, value);
    if (name == "pitch") return applyLevel(pitch, value);
    if (name == "volume") return applyLevel(volume, value);
    if (name == "punctuation_mode") return applyWord(punctuation, value, punctuationWords);
    if (name == "spelling_mode") return applyWord(spelling, value, spellingWords);
    if (name == "cap_let_recogn") return applyWord(capitals, value, capitalWords);
    if (name == "voice") {
        // Only checks that the type has a stock voice. The word is stored as sent, and since
        // stockVoiceFor ignores case, "MALE1" is still found later.
        if (!stockVoiceFor(value)) return Result::invalid;
        voiceType = std::string(value);
        return Result::applied;
    }
    if (name == "synthesis_voice") {
        // Exact case here: "null" would be stored as a voice name. Names are not looked up, so
        // applied does not mean that the voice exists.
        if (value == "NULL" || value.empty())
            synthesisVoice.reset();
        else
            synthesisVoice = std::string(value);
        return Result::applied;
    }
    if (name == "pitch_range") {
        // Parsed into a throwaway so that a bad number is still reported as invalid, while a good
        // one is ignored.
        int ignored = 0;
        return applyLevel(ignored, value) == Result::invalid ? Result::invalid : Result::ignored;
    }
    return Result::ignored;
}

}  // namespace Speechd
