#include "Utterance.h"

#include <algorithm>
#include <cmath>

#include "Reading.h"
#include "TextNorm.h"
#include "Unicode.h"

namespace vantrel {

namespace {

// Clauses with their spans moved from an utterance's own offsets to the
// spoken text's.
void shift(std::vector<TextNorm::Clause>& clauses, std::size_t by) {
    for (auto& clause : clauses) {
        clause.beginAt += by;
        clause.endAt += by;
        for (auto& word : clause.words) word.at += by;
    }
}

bool hasLetter(std::string_view text) {
    Unicode::GraphemeCursor chars(text);
    for (std::string_view ch = chars.next(); !ch.empty(); ch = chars.next())
        if (Unicode::isAlphabetic(ch)) return true;
    return false;
}

// Words the markup asks to spell are spelled, unless they came from digits,
// which are read as numbers.
void applySpelling(std::vector<TextNorm::Clause>& clauses, const Ssml::Document& doc) {
    if (doc.spelled.empty()) return;
    for (auto& clause : clauses) {
        for (auto& word : clause.words) {
            const bool inside = std::any_of(doc.spelled.begin(), doc.spelled.end(), [&](const auto& stretch) {
                return word.at >= stretch.first && word.at < stretch.second;
            });
            if (inside && hasLetter(std::string_view(doc.text).substr(word.at, word.length))) word.spell = true;
        }
    }
}

// The prosody and level of each word of the clauses from `first` on, from the
// markup's stretches.
void applyProsody(Utterance& u, const Ssml::Document& doc, std::size_t first) {
    if (doc.prosody.empty()) return;
    for (std::size_t c = first; c < u.clauses.size(); ++c) {
        for (const auto& word : u.clauses[c].words) {
            const auto it = std::find_if(doc.prosody.begin(), doc.prosody.end(),
                                         [&](const Ssml::Prosody& p) { return word.at >= p.begin && word.at < p.end; });
            const bool found = it != doc.prosody.end();
            u.prosody.push_back({found ? it->rate : 1.0, found ? it->pitch : 1.0});
            u.volume.push_back(found ? it->volume : 1.0);
        }
    }
}

// Moves the per-word data and anchors of the words from `words` on to rest.
void splitWords(Utterance& u, std::size_t words, Utterance& rest) {
    const auto tail = [words](auto& from, auto& to) {
        if (from.size() <= words) return;
        to.assign(std::make_move_iterator(from.begin() + std::ptrdiff_t(words)), std::make_move_iterator(from.end()));
        from.resize(words);
    };
    tail(u.prosody, rest.prosody);
    tail(u.volume, rest.volume);
    std::size_t a = 0;
    while (a < u.anchors.size() && u.anchors[a].beforeWord < words) ++a;
    for (std::size_t k = a; k < u.anchors.size(); ++k) {
        rest.anchors.push_back({u.anchors[k].beforeWord - words, u.anchors[k].pause});
        rest.places.push_back(std::move(u.places[k]));
    }
    u.anchors.resize(a);
    u.places.resize(a);
}

// Splits before clause c (0 < c < clauses).
UtteranceSplit splitAtClause(Utterance u, std::size_t c) {
    UtteranceSplit s;
    std::size_t words = 0;
    for (std::size_t k = 0; k < c; ++k) words += u.clauses[k].words.size();
    s.rest.clauses.assign(std::make_move_iterator(u.clauses.begin() + std::ptrdiff_t(c)),
                          std::make_move_iterator(u.clauses.end()));
    u.clauses.resize(c);
    splitWords(u, words, s.rest);
    s.first = std::move(u);
    return s;
}

// Splits the first clause before its symbol p (0 < p < symbols): the first
// part ends as at a comma; a word cut in two is reported with the first part.
UtteranceSplit splitInClause(Utterance u, std::size_t p) {
    UtteranceSplit s;
    PhonemeClause& clause = u.clauses.front();
    PhonemeClause tail;
    tail.end = clause.end;
    tail.endAt = clause.endAt;
    std::size_t from = p;
    if (clause.phonemes[from] == "_") ++from;
    tail.phonemes.assign(clause.phonemes.begin() + std::ptrdiff_t(from), clause.phonemes.end());
    std::size_t keep = p;
    if (keep > 0 && clause.phonemes[keep - 1] == "_") --keep;
    clause.phonemes.resize(keep);
    clause.end = ',';
    std::size_t words = 0;
    while (words < clause.words.size() && clause.words[words].first < p) ++words;
    for (std::size_t w = words; w < clause.words.size(); ++w) {
        WordSpan span = clause.words[w];
        span.first = span.first >= from ? span.first - from : 0;
        tail.words.push_back(span);
    }
    clause.words.resize(words);
    if (!clause.words.empty()) clause.endAt = clause.words.back().at + clause.words.back().length;
    s.rest.clauses.push_back(std::move(tail));
    s.rest.clauses.insert(s.rest.clauses.end(), std::make_move_iterator(u.clauses.begin() + 1),
                          std::make_move_iterator(u.clauses.end()));
    u.clauses.resize(1);
    splitWords(u, words, s.rest);
    s.first = std::move(u);
    return s;
}

// Whether segments of this total duration render within the limit, counted
// as lengthOf() counts them.
bool fits(double seconds, std::size_t limit) {
    return std::ceil((Synth::leadInSeconds + seconds + Synth::tailSeconds) * Audio::sampleRate) <= double(limit);
}

bool endsSentence(char end) { return end == '.' || end == '!' || end == '?'; }

}  // namespace

Utterance Utterance::read(SpokenText& source, const UtteranceBounds::Range& range) {
    Utterance u;
    const std::string_view spoken = source.spoken();
    std::vector<TextNorm::Clause> clauses =
        Reading::parser(source.options.reading)(spoken.substr(range.begin, range.end - range.begin));
    shift(clauses, range.begin);
    u.add(source, std::move(clauses), range.end);
    return u;
}

void Utterance::add(SpokenText& source, std::vector<TextNorm::Clause> read, std::size_t anchorsUpTo) {
    if (source.markup) applySpelling(read, *source.markup);
    const std::size_t firstClause = clauses.size();
    const std::size_t wordsBefore = wordCount();
    std::vector<PhonemeClause> converted = G2P::convert(read, Reading::lexicon(source.options.reading));
    clauses.insert(clauses.end(), std::make_move_iterator(converted.begin()), std::make_move_iterator(converted.end()));
    if (!source.markup) return;

    applyProsody(*this, *source.markup, firstClause);
    // Each anchor stands before the first word that starts at or after it;
    // words read later start after every anchor taken so far.
    std::vector<std::size_t> wordStarts;
    for (std::size_t c = firstClause; c < clauses.size(); ++c)
        for (const auto& word : clauses[c].words) wordStarts.push_back(word.at);
    const auto& markupAnchors = source.markup->anchors;
    std::size_t before = 0;
    for (; source.anchor < markupAnchors.size() && markupAnchors[source.anchor].at <= anchorsUpTo; ++source.anchor) {
        const Ssml::Anchor& anchor = markupAnchors[source.anchor];
        while (before < wordStarts.size() && wordStarts[before] < anchor.at) ++before;
        anchors.push_back({wordsBefore + before, anchor.pause});
        places.push_back({anchor.mark, anchor.name, anchor.source});
    }
}

void UtteranceEvents::take(const Utterance& u, const Synth::SegmentPlan& plan, const std::vector<std::uint64_t>& starts,
                           const SpokenText& source, std::uint64_t offset, std::uint64_t before, bool allRead,
                           bool complete, std::vector<SpeechEvent>& out) {
    // The sample of a segment's start, once known and due.
    const auto due = [&](std::size_t segment, std::uint64_t& sample) {
        if (segment >= starts.size() || starts[segment] == Synth::unreached) return false;
        sample = offset + starts[segment];
        return complete || sample < before;
    };
    const auto span = [&](SpeechEvent::Type type, std::size_t from, std::size_t to, std::uint64_t sample) {
        const auto [begin, end] = source.toCaller(from, to);
        out.push_back({type, begin, end - begin, sample, {}});
    };
    // The marks up to a word, or up to the end; false while one is not due.
    const auto placeAnchors = [&](std::size_t upTo) {
        for (; m_anchor < u.anchors.size() && u.anchors[m_anchor].beforeWord <= upTo; ++m_anchor) {
            if (!u.places[m_anchor].mark) continue;
            std::uint64_t sample;
            if (m_anchor >= plan.anchors.size() || !due(plan.anchors[m_anchor], sample)) return false;
            const auto& place = u.places[m_anchor];
            out.push_back({SpeechEvent::Type::mark, place.offset, 0, sample, place.name});
        }
        return true;
    };

    for (; m_clause < u.clauses.size(); ++m_clause, m_inClause = 0) {
        const PhonemeClause& clause = u.clauses[m_clause];
        for (; m_inClause < clause.words.size(); ++m_inClause, ++m_word) {
            if (!placeAnchors(m_word)) return;
            std::uint64_t sample;
            if (m_word >= plan.words.size() || !due(plan.words[m_word], sample)) return;
            const WordSpan& w = clause.words[m_inClause];
            if (m_sentenceStart) {
                std::size_t last = m_clause;
                while (last + 1 < u.clauses.size() && !endsSentence(u.clauses[last].end)) ++last;
                // A sentence whose end has not been read yet waits for it.
                if (!endsSentence(u.clauses[last].end) && !allRead) return;
                span(SpeechEvent::Type::sentence, clause.beginAt, u.clauses[last].endAt, sample);
                m_sentenceStart = false;
            }
            // The words of one number share its span and are reported once.
            if (m_previousAt != w.at || m_previousLength != w.length)
                span(SpeechEvent::Type::word, w.at, w.at + w.length, sample);
            m_previousAt = w.at;
            m_previousLength = w.length;
        }
        if (endsSentence(clause.end)) m_sentenceStart = true;
    }
    if (allRead) placeAnchors(m_word);
}

std::size_t Utterance::wordCount() const {
    std::size_t n = 0;
    for (const auto& clause : clauses) n += clause.words.size();
    return n;
}

// Durations are summed in the order lengthOf() sums them.
std::optional<UtteranceSplit> splitAtLimit(const Utterance& u, const Synth::SegmentPlan& plan,
                                           const SynthParams& params, const Synth::Pacing& pacing, std::size_t limit) {
    std::size_t clause = 0;
    double total = 0;
    std::size_t segment = 0;
    for (std::size_t c = 1; c < plan.clauses.size(); ++c) {
        for (; segment < plan.clauses[c]; ++segment) total += plan.segments[segment].dur;
        if (!fits(total, limit)) break;
        clause = c;
    }
    if (clause > 0) return splitAtClause(u, clause);

    // The first clause alone is too long: the longest run of its symbols
    // that fits, found by halving.
    const PhonemeClause& first = u.clauses.front();
    if (first.phonemes.size() < 2) return std::nullopt;
    std::size_t lo = 1, hi = first.phonemes.size() - 1;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        PhonemeClause part;
        part.phonemes.assign(first.phonemes.begin(), first.phonemes.begin() + std::ptrdiff_t(mid));
        Synth::Pacing partPacing = pacing;
        partPacing.anchors = {};
        if (Synth::lengthOf(Synth::plan({part}, params, partPacing).segments) <= limit)
            lo = mid;
        else
            hi = mid - 1;
    }
    return splitInClause(u, lo);
}

}  // namespace vantrel
