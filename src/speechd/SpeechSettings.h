#pragma once
// What the server's SET block asks of the messages that follow: prosody on
// the speech service's scale (-100..100), the voice, and how punctuation,
// spelling and capital letters are read.
#include <optional>
#include <string>
#include <string_view>

namespace Speechd {

// Which punctuation characters are read out by name; each mode reads those
// of the modes before it too.
enum class Punctuation { none, some, most, all };
// How a capital letter is marked when letters are read one by one: not at
// all, by the word "capital" before it, or by a raised pitch (the module has
// no sound files; a pitch rise is the usual audible cue).
enum class CapitalLetters { none, spell, icon };

struct SpeechSettings {
    int rate = 0, pitch = 0, volume = 0;
    Punctuation punctuation = Punctuation::none;
    bool spelling = false;
    CapitalLetters capitals = CapitalLetters::none;
    std::string voiceType = "male1";
    std::optional<std::string> synthesisVoice;  // a voice by name; "NULL" clears it

    enum class Result { applied, ignored, invalid };
    // One name=value line of a SET block. A value a known name cannot take
    // is invalid and changes nothing; names the module has no use for
    // (pitch_range, language, and any a later server adds) are ignored.
    Result apply(std::string_view name, std::string_view value);
};

}  // namespace Speechd
