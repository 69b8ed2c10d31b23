#pragma once
// A text as the engine speaks it: the caller's text, or what its markup
// speaks, with the way back from the spoken bytes to the caller's. The
// utterances are taken from it one after another.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Ssml.h"
#include "UtteranceBounds.h"

// How the engine reads a text.
struct SpeakOptions {
    bool ssml = false;  // the text is speech markup
    UtteranceBounds::Split split = UtteranceBounds::Split::paragraphs;
};

struct SpokenText {
    std::string text;  // the caller's
    SpeakOptions options;
    std::optional<Ssml::Document> markup;  // read on first use
    std::size_t position = 0;  // in the spoken text: where the next utterance is looked for
    std::size_t anchor = 0;    // the markup's next anchor

    // Reads the markup, if the text is markup and it has not been read yet;
    // basePitch is the voice's fundamental, for pitches given in Hz.
    void prepare(double basePitch);

    std::string_view spoken() const { return markup ? std::string_view(markup->text) : std::string_view(text); }
    // A span of the spoken text as a span of the caller's.
    std::pair<std::size_t, std::size_t> toCaller(std::size_t begin, std::size_t end) const;
};
