#pragma once
// What the engine reports beside the samples: where each sentence and word
// of the caller's text starts to sound, and where each mark of its markup is.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

struct SpeechEvent {
    enum class Type : int { sentence = 1, word = 2, mark = 3 };
    Type type = Type::word;
    std::size_t offset = 0, length = 0;  // bytes of the caller's text; a mark has length 0
    std::uint64_t sample = 0;            // from the start of the text's audio
    std::string name;                    // a mark's name

    friend bool operator==(const SpeechEvent&, const SpeechEvent&) = default;
};

}  // namespace vantrel
