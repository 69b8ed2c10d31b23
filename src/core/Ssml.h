#pragma once
// Reads the speech markup the desktop's speech service and other callers send
// (SSML): the text to speak with its tags taken out and entities resolved,
// where its bytes stood in the markup, and what the tags asked for.
//
// Understood: speak, p (a paragraph: an utterance of its own), s (a sentence:
// it ends a clause), break (time or strength), mark, prosody (rate, pitch,
// volume), say-as with interpret-as "characters", "spell-out" or "letters"
// (spelled letter by letter), the five XML entities and character references.
// Any other element speaks its text. Markup that is not well formed, or
// nested deeper than deepestNesting, is read as its text without the tags,
// with no other meaning. Reading takes time in proportion to the markup.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "OffsetMap.h"

namespace vantrel {

namespace Ssml {

// A mark or a pause at a place in the spoken text.
struct Anchor {
    std::size_t at = 0;  // byte offset in the spoken text
    double pause = 0;    // seconds; 0 for a mark
    std::string name;    // a mark's name
    bool mark = false;
    std::size_t source = 0;  // byte offset of its tag in the markup
};

// A stretch of the spoken text under prosody, as factors on the voice's own:
// rate on its pace, pitch on its fundamental, volume on its level. Nested
// elements multiply, and what they come to stays within the range of one.
struct Prosody {
    std::size_t begin = 0, end = 0;
    double rate = 1, pitch = 1, volume = 1;
};

struct Document {
    std::string text;              // the spoken text
    OffsetMap sources;             // its byte offsets to the markup's
    std::vector<Anchor> anchors;   // in order
    std::vector<Prosody> prosody;  // stretches other than 1, 1, 1, in order, not overlapping
    std::vector<std::pair<std::size_t, std::size_t>> spelled;  // stretches to spell, [begin, end)
    bool wellFormed = true;
};

// basePitch: the voice's fundamental in Hz, for pitches given in Hz. Once
// *cancel is set (from any thread) the reading ends at the next tag or
// entity with an empty document.
Document read(std::string_view markup, double basePitch, const std::atomic<bool>* cancel = nullptr);

// The longest pause one break asks for; longer ones are cut to it.
constexpr double longestBreak = 60;
// The range of the prosody factors, of one element and of any nesting.
constexpr double slowestRate = 0.25, fastestRate = 4;
constexpr double lowestPitch = 0.25, highestPitch = 4;
constexpr double loudestVolume = 1;
// Elements open at once beyond which markup reads as text: far deeper than
// any document written or generated for speech nests.
constexpr std::size_t deepestNesting = 64;

}  // namespace Ssml

}  // namespace vantrel
