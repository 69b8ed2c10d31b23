#pragma once
// The speech service's voice types (SET voice=male1, female2, child_male, ...)
// and the stock voice each one speaks with. Vantrel's voices are synthetic
// characters rather than people, so the table goes by pitch and manner:
//
//   MALE1        CLASSIC       the voice as designed, 110 Hz
//   MALE2        DEEP THOUGHT  low and slow, 72 Hz
//   MALE3        ORACLE        low, calm and breathy, 82 Hz
//   FEMALE1      SPRITE        high and quick, 235 Hz
//   FEMALE2      MODULATED     raised, with vibrato, 130 Hz
//   FEMALE3      WHISPER       breath only
//   CHILD_MALE   MICRO         the highest and quickest, 300 Hz
//   CHILD_FEMALE MICRO
//
// A voice chosen by name (SET synthesis_voice) comes before the voice type.
#include <optional>
#include <string_view>

namespace Speechd {

struct VoiceType {
    std::string_view type;   // as the server sends it, in lower case
    std::string_view voice;  // a stock voice
};

// The stock voice of a voice type, in any case; nothing for an unknown type.
std::optional<std::string_view> stockVoiceFor(std::string_view voiceType);

}  // namespace Speechd
