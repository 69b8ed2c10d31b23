#pragma once
// A text as the engine speaks it: the caller's text, or what its markup
// speaks, with the way back from the spoken bytes to the caller's. The
// utterances are taken from it one after another.
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Ssml.h"
#include "UtteranceBounds.h"

namespace vantrel {

// How the engine reads a text, and how it renders it.
struct SpeakOptions {
    // Exact: each utterance as the render mode renders it alone, its first
    // sample known once the whole utterance is; what files are written with.
    // Live: audio handed out as it is synthesised, a few milliseconds of work
    // ahead, its level as close to the exact render's as a bounded look-ahead
    // allows; what is played or streamed.
    enum class Rendering { exact, live };
    // Plain: the reading of --phonemes and --render, kept byte for byte. Full:
    // the reading for listeners (numbers with their units and signs,
    // abbreviations, capitals, other scripts).
    enum class Reading { plain, full };

    bool ssml = false;  // the text is speech markup
    UtteranceBounds::Split split = UtteranceBounds::Split::paragraphs;
    Rendering rendering = Rendering::exact;
    Reading reading = Reading::plain;
};

struct SpokenText {
    std::string text;  // the caller's
    SpeakOptions options;
    std::optional<Ssml::Document> markup;  // read on first use
    std::size_t position = 0;              // in the spoken text: where the next utterance is looked for
    std::size_t anchor = 0;                // the markup's next anchor

    // Reads the markup, if the text is markup and it has not been read yet;
    // basePitch is the voice's fundamental, for pitches given in Hz. Once
    // *cancel is set the reading ends soon, with nothing to speak.
    void prepare(double basePitch, const std::atomic<bool>* cancel = nullptr);

    std::string_view spoken() const { return markup ? std::string_view(markup->text) : std::string_view(text); }
    // A span of the spoken text as a span of the caller's.
    std::pair<std::size_t, std::size_t> toCaller(std::size_t begin, std::size_t end) const;
};

}  // namespace vantrel
