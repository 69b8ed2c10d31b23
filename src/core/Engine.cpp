#include "Engine.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "G2P.h"
#include "Ssml.h"
#include "TextNorm.h"
#include "Unicode.h"
#include "WavWriter.h"

// ---- prosody ----

double Prosody::pace() const { return rate < 0 ? std::exp2(rate / 100.0) : std::pow(6.0, rate / 100.0); }
double Prosody::pitchFactor() const { return std::exp2(pitch / 100.0); }
double Prosody::gain() const { return volume < 0 ? 1 + volume / 100.0 : 1.0; }

bool Prosody::valid() const {
    const auto inRange = [](int v) { return v >= -100 && v <= 100; };
    return inRange(rate) && inRange(pitch) && inRange(volume);
}

// ---- the text being spoken ----

// The caller's text, and what it speaks: the text itself, or what its markup
// speaks. Utterances are taken from the spoken text one after another.
struct Engine::Source {
    std::string text;
    Options options;
    std::optional<Ssml::Document> markup;
    std::size_t position = 0;  // in the spoken text: where the next utterance is looked for
    std::size_t anchor = 0;    // the markup's next anchor

    std::string_view spoken() const { return markup ? std::string_view(markup->text) : std::string_view(text); }
    // A span of the spoken text as a span of the caller's.
    std::pair<std::size_t, std::size_t> toCaller(std::size_t begin, std::size_t end) const {
        if (!markup) return {begin, end};
        const std::size_t from = markup->sources.begin(begin);
        return {from, std::max(from, markup->sources.end(end))};
    }
};

// One utterance, read and converted, before it is laid out in time.
struct Engine::Utterance {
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

    std::size_t wordCount() const {
        std::size_t n = 0;
        for (const auto& clause : clauses) n += clause.words.size();
        return n;
    }
    bool empty() const { return wordCount() == 0 && anchors.empty(); }
};

namespace {

using Utterance = Engine::Utterance;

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

// The prosody and level of each word from the markup's stretches.
void applyProsody(Utterance& u, const Ssml::Document& doc) {
    if (doc.prosody.empty()) return;
    for (const auto& clause : u.clauses) {
        for (const auto& word : clause.words) {
            const auto it = std::find_if(doc.prosody.begin(), doc.prosody.end(), [&](const Ssml::Prosody& p) {
                return word.at >= p.begin && word.at < p.end;
            });
            const bool found = it != doc.prosody.end();
            u.prosody.push_back({found ? it->rate : 1.0, found ? it->pitch : 1.0});
            u.volume.push_back(found ? it->volume : 1.0);
        }
    }
}

// An utterance split at the one-hour limit: its first part and the rest.
struct Split {
    Utterance first, rest;
};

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
Split splitAtClause(Utterance u, std::size_t c) {
    Split s;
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
Split splitInClause(Utterance u, std::size_t p) {
    Split s;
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

// Where an utterance too long for one rendering is split: at the last clause
// end within the limit, else inside its first clause at the last symbol
// within it. Durations are summed in the order lengthOf() sums them. Nothing
// when there is nowhere to split.
std::optional<Split> splitAtLimit(Utterance u, const Synth::SegmentPlan& plan, const SynthParams& params,
                   const Synth::Pacing& pacing, std::size_t limit) {
    std::size_t clause = 0;
    double total = 0;
    std::size_t segment = 0;
    for (std::size_t c = 1; c < plan.clauses.size(); ++c) {
        for (; segment < plan.clauses[c]; ++segment) total += plan.segments[segment].dur;
        if (!fits(total, limit)) break;
        clause = c;
    }
    if (clause > 0) return splitAtClause(std::move(u), clause);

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
    return splitInClause(std::move(u), lo);
}

// The level of every sample: each word's from where it starts, times the
// voice's gain. Asked in order of the samples, once the segments' starts
// are known.
class Levels {
public:
    Levels(const Utterance& u, const Synth::SegmentPlan& plan, const std::vector<std::uint64_t>& starts, double gain)
        : m_u(u), m_plan(plan), m_starts(starts), m_gain(gain),
          m_perWord(std::any_of(u.volume.begin(), u.volume.end(), [](double v) { return v != 1; })) {}

    bool flat() const { return !m_perWord && m_gain == 1; }

    double at(std::uint64_t sample) {
        if (!m_perWord) return m_gain;
        // Before the second word's start the first word's level holds.
        while (m_word + 1 < m_u.volume.size() && sample >= m_starts[m_plan.words[m_word + 1]]) ++m_word;
        return m_gain * m_u.volume[m_word];
    }

private:
    const Utterance& m_u;
    const Synth::SegmentPlan& m_plan;
    const std::vector<std::uint64_t>& m_starts;
    double m_gain;
    bool m_perWord;
    std::size_t m_word = 0;
};

// A finished sample as the output holds it, at its level.
float levelled(double x, Levels& levels, std::uint64_t sample) {
    const float f = float(x);
    if (levels.flat()) return f;
    const double level = levels.at(sample);
    return level == 1 ? f : float(f * level);
}

bool endsSentence(char end) { return end == '.' || end == '!' || end == '?'; }

// Reads the utterance in [range.begin, range.end) of the spoken text, with
// the markup's anchors up to its end.
Utterance readUtterance(Engine::Source& source, const Utterances::Range& range) {
    Utterance u;
    const std::string_view spoken = source.spoken();
    std::vector<TextNorm::Clause> clauses = TextNorm::parse(spoken.substr(range.begin, range.end - range.begin));
    shift(clauses, range.begin);
    if (source.markup) applySpelling(clauses, *source.markup);
    u.clauses = G2P::convert(clauses);
    if (!source.markup) return u;

    applyProsody(u, *source.markup);
    const auto& anchors = source.markup->anchors;
    for (; source.anchor < anchors.size() && anchors[source.anchor].at <= range.end; ++source.anchor) {
        const Ssml::Anchor& anchor = anchors[source.anchor];
        std::size_t before = 0;
        for (const auto& clause : u.clauses)
            for (const auto& word : clause.words) before += word.at < anchor.at ? 1 : 0;
        u.anchors.push_back({before, anchor.pause});
        u.places.push_back({anchor.mark, anchor.name, anchor.source});
    }
    return u;
}

// The events of a rendered utterance, in order, with samples counted from
// `offset` on: its sentences, words and marks.
std::vector<SpeechEvent> eventsOf(const Utterance& u, const Synth::SegmentPlan& plan,
                                  const std::vector<std::uint64_t>& starts, const Engine::Source& source,
                                  std::uint64_t offset) {
    std::vector<SpeechEvent> events;
    const auto span = [&](SpeechEvent::Type type, std::size_t from, std::size_t to, std::uint64_t sample) {
        const auto [begin, end] = source.toCaller(from, to);
        events.push_back({type, begin, end - begin, offset + sample, {}});
    };
    std::size_t anchor = 0, word = 0;
    const auto placeAnchors = [&](std::size_t upTo) {
        for (; anchor < u.anchors.size() && u.anchors[anchor].beforeWord <= upTo; ++anchor) {
            if (!u.places[anchor].mark) continue;
            const auto& place = u.places[anchor];
            events.push_back({SpeechEvent::Type::mark, place.offset, 0, offset + starts[plan.anchors[anchor]], place.name});
        }
    };
    bool sentenceStart = true;
    const WordSpan* previous = nullptr;
    for (std::size_t c = 0; c < u.clauses.size(); ++c) {
        const PhonemeClause& clause = u.clauses[c];
        for (const WordSpan& w : clause.words) {
            placeAnchors(word);
            const std::uint64_t sample = starts[plan.words[word]];
            if (sentenceStart) {
                std::size_t last = c;
                while (last + 1 < u.clauses.size() && !endsSentence(u.clauses[last].end)) ++last;
                span(SpeechEvent::Type::sentence, clause.beginAt, u.clauses[last].endAt, sample);
                sentenceStart = false;
            }
            // The words of one number share its span and are reported once.
            if (!previous || previous->at != w.at || previous->length != w.length)
                span(SpeechEvent::Type::word, w.at, w.at + w.length, sample);
            previous = &w;
            ++word;
        }
        if (endsSentence(clause.end)) sentenceStart = true;
    }
    placeAnchors(word);
    return events;
}

}  // namespace

// ---- the engine ----

Engine::Engine() = default;
Engine::~Engine() = default;

bool Engine::setProsody(const Prosody& prosody) {
    if (!prosody.valid()) return false;
    m_prosody = prosody;
    return true;
}

void Engine::start(std::string_view text, const Options& options) {
    reset();
    m_control.cancelled.store(false);
    m_source = std::make_unique<Source>();
    m_source->text.assign(text);
    m_source->options = options;
}

void Engine::cancel() { m_control.cancelled.store(true); }

void Engine::reset() {
    m_source.reset();
    m_pending.reset();
    m_emitted = 0;
    m_samples.clear();
    m_events.clear();
    m_position = 0;
    m_nextEvent = 0;
}

Engine::Status Engine::next(Chunk& chunk) {
    const auto cancelled = [this] {
        reset();
        m_control.cancelled.store(false);
        return Status::cancelled;
    };
    if (m_control.stopped()) return cancelled();
    while (m_position >= m_samples.size()) {
        m_emitted += m_samples.size();
        m_samples.clear();
        m_events.clear();
        m_position = 0;
        m_nextEvent = 0;
        if (!nextUtterance()) {
            if (m_control.stopped()) return cancelled();
            reset();
            return Status::finished;
        }
    }

    const std::size_t count = std::min(m_chunkSamples, m_samples.size() - m_position);
    chunk.samples = std::span<const std::int16_t>(m_samples).subspan(m_position, count);
    m_position += count;
    // Events at the very end of the utterance come with its last chunk.
    const bool last = m_position == m_samples.size();
    const std::uint64_t end = m_emitted + m_position;
    const std::size_t firstEvent = m_nextEvent;
    while (m_nextEvent < m_events.size() && (last || m_events[m_nextEvent].sample < end)) ++m_nextEvent;
    chunk.events = std::span<const SpeechEvent>(m_events).subspan(firstEvent, m_nextEvent - firstEvent);
    return Status::chunk;
}

SynthParams Engine::renderParams() const {
    SynthParams params = m_voice;
    params.pitch *= m_prosody.pitchFactor();
    return Synth::guarded(params);
}

// Lays out, renders and levels one utterance, with its events. An utterance
// longer than the limit is cut at a clause end first, the rest kept for
// later; a whole-text rendering is never cut. False when cancelled.
bool Engine::renderUtterance(Utterance& u, Source& source, std::vector<float>* floats, std::vector<std::int16_t>* pcm,
                             std::vector<SpeechEvent>& events) {
    const SynthParams params = renderParams();
    const auto pacing = [&] { return Synth::Pacing{m_prosody.pace(), u.prosody, u.anchors}; };
    Synth::SegmentPlan plan = Synth::plan(u.clauses, params, pacing());
    if (pcm && Synth::lengthOf(plan.segments) > m_longest) {
        if (auto split = splitAtLimit(u, plan, params, pacing(), m_longest)) {
            u = std::move(split->first);
            m_pending = std::make_unique<Utterance>(std::move(split->rest));
            plan = Synth::plan(u.clauses, params, pacing());
        }
    }
    const std::size_t n = std::min(Synth::lengthOf(plan.segments), Synth::maxSamples);
    std::vector<std::uint64_t> starts;
    Levels levels(u, plan, starts, m_prosody.gain());
    bool done;
    if (pcm) {
        pcm->resize(n);
        done = m_renderer.render(plan, params, &m_control, starts, [&](std::span<const double> chunk, std::size_t at) {
            std::int16_t* out = pcm->data() + at;
            if (levels.flat()) {
                for (std::size_t k = 0; k < chunk.size(); ++k) out[k] = WavWriter::toPcm16(float(chunk[k]));
            } else {
                for (std::size_t k = 0; k < chunk.size(); ++k)
                    out[k] = WavWriter::toPcm16(levelled(chunk[k], levels, at + k));
            }
        });
    } else {
        floats->clear();
        floats->reserve(n);
        adviseHugePages(floats->data(), n * sizeof(float));
        done = m_renderer.render(
            plan, params, &m_control, starts,
            [&](std::span<const double> chunk, std::size_t at) {
                for (std::size_t k = 0; k < chunk.size(); ++k) floats->push_back(levelled(chunk[k], levels, at + k));
            },
            Synth::Renderer::Memory::release);
    }
    if (!done) return false;
    events = eventsOf(u, plan, starts, source, m_emitted);
    return true;
}

// Renders the next utterance of the text into m_samples; false at the end of
// the text or when cancelled.
bool Engine::nextUtterance() {
    if (!m_source) return false;
    Source& source = *m_source;
    Utterance u;
    if (m_pending) {
        u = std::move(*m_pending);
        m_pending.reset();
    } else {
        if (source.options.ssml && !source.markup) source.markup = Ssml::read(source.text, renderParams().pitch);
        for (;;) {
            const auto range = Utterances::next(source.spoken(), source.position, source.options.split, true);
            if (!range) {
                // Marks after the last words still have their place.
                if (source.markup && source.anchor < source.markup->anchors.size()) {
                    u = readUtterance(source, {source.position, source.position, source.position});
                    source.anchor = source.markup->anchors.size();
                    break;
                }
                return false;
            }
            source.position = range->next;
            u = readUtterance(source, *range);
            if (!u.empty()) break;
        }
    }
    return renderUtterance(u, source, nullptr, &m_samples, m_events);
}

Engine::Rendering Engine::render(std::string_view text, TooLong tooLong, const Options& options) {
    reset();
    m_control.cancelled.store(false);
    Source source;
    source.text.assign(text);
    source.options = options;
    if (options.ssml) source.markup = Ssml::read(source.text, renderParams().pitch);
    const std::string_view spoken = source.spoken();
    Utterance u = readUtterance(source, {0, spoken.size(), spoken.size()});

    Rendering rendering;
    const SynthParams params = renderParams();
    rendering.plannedSamples =
        Synth::lengthOf(Synth::plan(u.clauses, params, Synth::Pacing{m_prosody.pace(), u.prosody, u.anchors}).segments);
    if (rendering.plannedSamples > Synth::maxSamples && tooLong == TooLong::refuse) {
        rendering.result = Rendering::Result::tooLong;
        return rendering;
    }
    if (!renderUtterance(u, source, &rendering.samples, nullptr, rendering.events)) {
        m_control.cancelled.store(false);
        rendering = {};
        rendering.result = Rendering::Result::cancelled;
    }
    return rendering;
}
