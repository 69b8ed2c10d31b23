#include "Segments.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace Synth {

namespace {

constexpr std::size_t emptyLength = Audio::samplesIn(200);  // the length of a text without segments
constexpr double wordGap = 0.045;
constexpr double burstDur = 0.014;

// One position of a clause after affricates are expanded: a word gap, an
// inventory entry, or a symbol the inventory does not know (both null/false).
struct Item {
    bool gap = false;
    const Phoneme* phoneme = nullptr;
};

struct Expansion {
    std::vector<Item> items;
    std::vector<std::size_t> itemOf;  // per symbol, then one past the end: its first item
};

Expansion expand(const PhonemeClause& clause) {
    Expansion out;
    out.items.reserve(clause.phonemes.size() + 4);
    out.itemOf.reserve(clause.phonemes.size() + 1);
    for (const auto& symbol : clause.phonemes) {
        out.itemOf.push_back(out.items.size());
        if (symbol == "_") {
            out.items.push_back({true, nullptr});
            continue;
        }
        const Phoneme* ph = Phonemes::find(symbol);
        if (ph && ph->t == PhonemeType::affricate) {
            for (const auto& part : ph->parts) out.items.push_back({false, Phonemes::find(part)});
        } else {
            out.items.push_back({false, ph});
        }
    }
    out.itemOf.push_back(out.items.size());
    return out;
}

// Formant targets of the next sounding phoneme after position e, within the clause.
Formants lookAhead(const std::vector<Item>& items, std::size_t e) {
    const std::size_t last = items.size() - 1;
    for (std::size_t k = e + 1; k <= last; ++k) {
        const Item& item = items[k];
        if (item.gap) {
            if (k == last) return neutralF;
            continue;
        }
        if (!item.phoneme) return neutralF;
        if (item.phoneme->f) return *item.phoneme->f;
        if (k == last || item.phoneme->t != PhonemeType::aspirate) return neutralF;
    }
    return neutralF;
}

Segment segment(double dur, const Formants& f) {
    Segment s;
    s.dur = dur;
    s.f = f;
    return s;
}

// Appends the segments of one phoneme and updates the carried formants.
void emitPhoneme(std::vector<Segment>& out, const Phoneme& ph, const std::vector<Item>& items, std::size_t e,
                 Formants& carried, double speed, double sibilanceGain) {
    const double u = ph.d / 1000 / speed;
    switch (ph.t) {
    case PhonemeType::vowel:
    case PhonemeType::liquid:
    case PhonemeType::diphthong:
    case PhonemeType::nasal: {
        Segment s = segment(u, *ph.f);
        s.fEnd = ph.f2;
        s.av = ph.t == PhonemeType::nasal ? 0.55 : 1.0;
        out.push_back(s);
        carried = *ph.f;
        break;
    }
    case PhonemeType::fricative: {
        const Formants f = ph.f.value_or(carried);
        Segment s = segment(u, f);
        s.av = ph.voiced ? 0.5 : 0;
        s.af = ph.sibilant ? ph.amp * sibilanceGain : ph.amp;
        s.nf = ph.nf;
        s.nb = ph.nb;
        s.buzzMod = ph.voiced;
        out.push_back(s);
        carried = f;
        break;
    }
    case PhonemeType::aspirate: {
        const Formants target = lookAhead(items, e);
        Segment s = segment(u, target);
        s.ah = 0.6;
        out.push_back(s);
        carried = target;
        break;
    }
    case PhonemeType::stop: {
        Segment closure = segment(ph.voiced ? 0.045 / speed : 0.055 / speed, *ph.loc);
        closure.av = ph.voiced ? 0.15 : 0;
        closure.fast = true;
        out.push_back(closure);

        Segment burst = segment(burstDur, *ph.loc);
        burst.af = 0.9;
        burst.nf = ph.bf;
        burst.nb = ph.bb;
        burst.fast = true;
        out.push_back(burst);

        carried = *ph.loc;
        if (ph.asp) {
            const Formants target = lookAhead(items, e);
            Segment aspiration = segment(0.04 / speed, target);
            aspiration.ah = 0.5;
            aspiration.fast = true;
            out.push_back(aspiration);
            carried = target;
        }
        break;
    }
    case PhonemeType::affricate:  // replaced by its parts before this point
        break;
    }
}

// Declination over the clause, a lift for exclamations and a final rise or fall
// on the last two voiced segments: the shape of the usual description of
// English intonation, a declination line with a terminal rise or fall (J. 't
// Hart, R. Collier and A. Cohen, "A perceptual study of intonation", 1990).
// The numbers (from 1.12 down to 0.90 of the voice's pitch, a rise of 38% or
// a fall of 22%, a lift of 10%) are this voice's own.
void applyContour(std::vector<Segment>& segments, std::size_t start, char end) {
    const std::size_t n = segments.size() - start;
    if (n == 0) return;
    std::vector<std::size_t> voiced;
    for (std::size_t k = 0; k < n; ++k) {
        Segment& s = segments[start + k];
        s.f0m *= 1.12 - 0.22 * k / n;
        if (end == '!') s.f0m *= 1.1;
        if (s.av > 0.3) voiced.push_back(start + k);
    }
    const std::size_t m = std::min<std::size_t>(2, voiced.size());
    for (std::size_t r = 1; r <= m; ++r) {
        Segment& s = segments[voiced[voiced.size() - m + r - 1]];
        s.f0m *= end == '?' ? 1 + 0.38 * r / m : 1 - 0.22 * r / m;
    }
}

}  // namespace

// Builds the plan clause by clause, keeping track of the word being spoken.
class Planner::Builder {
public:
    Builder(const SynthParams& p, double pace)
        : m_p(p), m_sibilanceGain(std::pow(10.0, p.sibilance - 0.5)), m_pace(pace) {
        m_pacing.pace = pace;
    }

    void setPacing(const Pacing& pacing) { m_pacing = pacing; }
    const SegmentPlan& plan() const { return m_plan; }
    double seconds() const { return m_seconds; }
    double soundingSeconds() const { return m_sounding; }

    void clause(const PhonemeClause& clause) {
        const Expansion x = expand(clause);
        const std::size_t count = clause.words.size();
        const auto firstItem = [&](std::size_t w) { return x.itemOf[clause.words[w].first]; };
        // Anchors before a word go before the gap that leads to it.
        const auto boundaryItem = [&](std::size_t w) {
            const std::size_t first = clause.words[w].first;
            const bool gap = w > 0 && first > 0 && clause.phonemes[first - 1] == "_";
            return gap ? x.itemOf[first - 1] : x.itemOf[first];
        };

        m_plan.clauses.push_back(m_plan.segments.size());
        m_plan.words.resize(m_word + count);
        if (count > 0) startWord(m_word);
        const std::size_t start = m_plan.segments.size();
        std::size_t bounded = count > 0 ? 1 : 0, started = 0;
        for (std::size_t e = 0;; ++e) {
            for (; bounded < count && boundaryItem(bounded) == e; ++bounded) startWord(m_word + bounded);
            for (; started < count && firstItem(started) == e; ++started)
                m_plan.words[m_word + started] = m_plan.segments.size();
            if (e == x.items.size()) break;
            const Item& item = x.items[e];
            const std::size_t before = m_plan.segments.size();
            if (item.gap)
                m_plan.segments.push_back(segment(wordGap / m_pace, m_carried));
            else if (item.phoneme)
                emitPhoneme(m_plan.segments, *item.phoneme, x.items, e, m_carried, m_p.speed * m_pace, m_sibilanceGain);
            for (std::size_t k = before; k < m_plan.segments.size(); ++k) m_plan.segments[k].pitchScale = m_pitch;
        }
        applyContour(m_plan.segments, start, clause.end);
        Segment pause = segment((clause.end == ',' ? 0.22 : 0.42) / m_pace, m_carried);
        pause.pitchScale = m_pitch;
        m_plan.segments.push_back(pause);
        m_word += count;
        addDurations();
    }

    void finish() {
        placeAnchors(m_word);
        addDurations();
    }

private:
    // Places the anchors up to the word and takes on its prosody.
    void startWord(std::size_t word) {
        placeAnchors(word);
        const WordProsody prosody = word < m_pacing.words.size() ? m_pacing.words[word] : WordProsody{};
        m_pace = m_pacing.pace * prosody.pace;
        m_pitch = prosody.pitch;
    }

    void placeAnchors(std::size_t word) {
        for (; m_anchor < m_pacing.anchors.size() && m_pacing.anchors[m_anchor].beforeWord <= word; ++m_anchor) {
            m_plan.anchors.push_back(m_plan.segments.size());
            if (const double pause = m_pacing.anchors[m_anchor].pause; pause > 0)
                m_plan.segments.push_back(segment(pause, m_carried));
        }
    }

    // The running total takes each new segment's duration in order.
    void addDurations() {
        for (; m_summed < m_plan.segments.size(); ++m_summed) {
            const Segment& s = m_plan.segments[m_summed];
            m_seconds += s.dur;
            if (!isRest(s)) m_sounding += s.dur;
        }
    }

    const SynthParams m_p;
    Pacing m_pacing;
    const double m_sibilanceGain;
    double m_pace;  // of the word being spoken
    double m_pitch = 1;
    SegmentPlan m_plan;
    Formants m_carried = neutralF;
    std::size_t m_word = 0;    // the clause's first word, over all clauses
    std::size_t m_anchor = 0;  // the next anchor to place
    std::size_t m_summed = 0;  // segments in m_seconds
    double m_seconds = 0;
    double m_sounding = 0;
};

Planner::Planner(const SynthParams& p, double pace) : m_builder(std::make_unique<Builder>(p, pace)) {}
Planner::~Planner() = default;
Planner::Planner(Planner&&) noexcept = default;
Planner& Planner::operator=(Planner&&) noexcept = default;

void Planner::add(std::span<const PhonemeClause> clauses, const Pacing& pacing) {
    m_builder->setPacing(pacing);
    for (const auto& clause : clauses) m_builder->clause(clause);
}

void Planner::finish(const Pacing& pacing) {
    m_builder->setPacing(pacing);
    m_builder->finish();
}

const SegmentPlan& Planner::plan() const { return m_builder->plan(); }
double Planner::seconds() const { return m_builder->seconds(); }
double Planner::soundingSeconds() const { return m_builder->soundingSeconds(); }

SegmentPlan plan(const std::vector<PhonemeClause>& clauses, const SynthParams& p, const Pacing& pacing) {
    Planner planner(p, pacing.pace);
    planner.add(clauses, pacing);
    planner.finish(pacing);
    return planner.plan();
}

std::vector<Segment> buildSegments(const std::vector<PhonemeClause>& clauses, const SynthParams& p) {
    return plan(clauses, p).segments;
}

std::size_t lengthOf(const std::vector<Segment>& segments) {
    double total = 0;
    for (const auto& s : segments) total += s.dur;
    return lengthOf(total, segments.empty());
}

std::size_t lengthOf(double total, bool empty, std::size_t most) {
    if (empty) return emptyLength;
    const double n = std::ceil((leadInSeconds + total + tailSeconds) * Audio::sampleRate);
    // Guarded parameters keep this far below the cap; the clamp keeps the cast defined.
    return n > double(most) ? most + 1 : std::size_t(n);
}

}  // namespace Synth

}  // namespace vantrel
