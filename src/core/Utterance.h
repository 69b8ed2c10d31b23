#pragma once
// One utterance of a spoken text, read and converted to phoneme clauses with
// what its markup asked of its words (prosody, levels, marks and pauses),
// before it is laid out in time, as much of it as has been read; its events
// as its rendering reaches them; and where it is split when it is too long
// for one rendering.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "G2P.h"
#include "Segments.h"
#include "SpeechEvent.h"
#include "SpokenText.h"
#include "SynthParams.h"
#include "TextNorm.h"
#include "UtteranceBounds.h"

namespace vantrel {

struct Utterance {
    struct Place {
        bool mark = false;
        std::string name;
        std::size_t offset = 0;  // of the mark in the caller's text
    };

    std::vector<PhonemeClause> clauses;       // word spans and clause ends in spoken-text offsets
    std::vector<Synth::WordProsody> prosody;  // per word; empty when every word has the voice's own
    std::vector<double> volume;               // per word; empty when all at full level
    std::vector<Synth::Anchor> anchors;       // word indices within this utterance
    std::vector<Place> places;                // per anchor: a mark to report, or a pause

    // The utterance in range of the spoken text, with the markup's anchors up
    // to its end (taken from text).
    static Utterance read(SpokenText& text, const UtteranceBounds::Range& range);
    // Appends clauses read from the spoken text (offsets in it), then the
    // markup's anchors up to anchorsUpTo, which no later clause comes before.
    void add(SpokenText& text, std::vector<TextNorm::Clause> read, std::size_t anchorsUpTo);

    std::size_t wordCount() const;
    bool empty() const { return wordCount() == 0 && anchors.empty(); }
    Synth::Pacing pacing(double pace) const { return {pace, prosody, anchors}; }
};

// The sentences, words and marks of an utterance, in order, as its rendering
// reaches them: an event is due once the sample where it sounds is known
// (and, for a sentence, the clause that ends it has been read).
class UtteranceEvents {
public:
    // Appends the events due before sample `before` (offset included), all
    // of them once the utterance is rendered whole (complete); allRead once
    // its last clause has been read.
    void take(const Utterance& u, const Synth::SegmentPlan& plan, const std::vector<std::uint64_t>& starts,
              const SpokenText& text, std::uint64_t offset, std::uint64_t before, bool allRead, bool complete,
              std::vector<SpeechEvent>& out);

private:
    std::size_t m_clause = 0, m_inClause = 0, m_word = 0, m_anchor = 0;
    bool m_sentenceStart = true;
    std::size_t m_previousAt = SIZE_MAX, m_previousLength = 0;  // the last word reported
};

struct UtteranceSplit {
    Utterance first, rest;
};

// Where an utterance whose plan is longer than limit samples is split: at the
// last clause end within the limit, else inside its first clause at the last
// symbol within it. Nothing when there is nowhere to split.
std::optional<UtteranceSplit> splitAtLimit(const Utterance& u, const Synth::SegmentPlan& plan,
                                           const SynthParams& params, const Synth::Pacing& pacing, std::size_t limit);

}  // namespace vantrel
