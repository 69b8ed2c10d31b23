/*
 * Maps a voice type to the name of a stock voice through a small table, ignoring case.
 */
#include "VoiceTypes.h"

#include <array>

#include "AsciiCase.h"

namespace Speechd {

namespace {

constexpr std::array<VoiceType, 8> table{{
    {"male1", "CLASSIC"},
    {"male2", "DEEP THOUGHT"},
    {"male3", "ORACLE"},
    {"female1", "SPRITE"},
    {"female2", "MODULATED"},
    {"female3", "WHISPER"},
    {"child_male", "MICRO"},
    {"child_female", "MICRO"},
}};

}  // namespace

std::optional<std::string_view> stockVoiceFor(std::string_view voiceType) {
    for (const VoiceType& entry : table)
        if (equalsIgnoringCase(entry.type, voiceType)) return entry.voice;
    // An empty result lets SpeechSettings::apply reject an unknown type, where a default voice
    // would hide it.
    return std::nullopt;
}

}  // namespace Speechd
