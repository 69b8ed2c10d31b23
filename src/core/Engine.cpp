#include "Engine.h"

#include <algorithm>

#include "TextPrefix.h"
#include "Utterance.h"
#include "WavWriter.h"

namespace {

// The level of every sample: each word's from where it starts, times the
// voice's gain. Asked once the segments' starts are known, for samples in any
// order and from two threads at once.
class Levels {
public:
    Levels(const Utterance& u, const Synth::SegmentPlan& plan, const std::vector<std::uint64_t>& starts, double gain)
        : m_u(u), m_plan(plan), m_starts(starts), m_gain(gain),
          m_perWord(std::any_of(u.volume.begin(), u.volume.end(), [](double v) { return v != 1; })) {}

    bool flat() const { return !m_perWord && m_gain == 1; }

    double at(std::uint64_t sample) const {
        if (!m_perWord) return m_gain;
        // The last word that starts at or before the sample; before the
        // second word's start the first word's level holds.
        const auto& volume = m_u.volume;
        std::size_t lo = 0, hi = volume.size();
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (sample >= m_starts[m_plan.words[mid]] ? lo : hi) = mid;
        }
        return m_gain * volume[lo];
    }

private:
    const Utterance& m_u;
    const Synth::SegmentPlan& m_plan;
    const std::vector<std::uint64_t>& m_starts;
    double m_gain;
    bool m_perWord;
};

// A finished sample as the output holds it, at its level.
float levelled(double x, const Levels& levels, std::uint64_t sample) {
    const float f = float(x);
    if (levels.flat()) return f;
    const double level = levels.at(sample);
    return level == 1 ? f : float(f * level);
}

// The first prefix of a text read for a whole-text rendering; an hour of
// speech is about 45 KB of prose.
constexpr std::size_t firstPrefix = std::size_t(256) << 10;

}  // namespace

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
    m_source = std::make_unique<SpokenText>();
    m_source->text.assign(text);
    m_source->options = options;
}

void Engine::cancel() { m_control.cancelled.store(true); }

void Engine::reset() {
    m_control.restart();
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
bool Engine::renderUtterance(Utterance& u, SpokenText& source, std::vector<float>* floats, std::vector<std::int16_t>* pcm,
                             std::vector<SpeechEvent>& events) {
    m_control.restart();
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
    events = u.events(plan, starts, source, m_emitted);
    return true;
}

// Renders the next utterance of the text into m_samples; false at the end of
// the text or when cancelled.
bool Engine::nextUtterance() {
    if (!m_source) return false;
    SpokenText& source = *m_source;
    Utterance u;
    if (m_pending) {
        u = std::move(*m_pending);
        m_pending.reset();
    } else {
        source.prepare(renderParams().pitch);
        for (;;) {
            const auto range = UtteranceBounds::next(source.spoken(), source.position, source.options.split, true);
            if (!range) {
                // Marks after the last words still have their place.
                if (source.markup && source.anchor < source.markup->anchors.size()) {
                    u = Utterance::read(source, {source.position, source.position, source.position});
                    source.anchor = source.markup->anchors.size();
                    break;
                }
                return false;
            }
            source.position = range->next;
            u = Utterance::read(source, *range);
            if (!u.empty()) break;
        }
    }
    return renderUtterance(u, source, nullptr, &m_samples, m_events);
}

// A text is read in growing prefixes until one reaches past the one-hour
// limit, so that a text of many hours costs no more than the hour that can be
// rendered. What is cut off lies beyond the hour: the samples of the hour are
// those of the whole text.
Engine::Rendering Engine::render(std::string_view text, TooLong tooLong, const Options& options) {
    reset();
    m_control.cancelled.store(false);
    SpokenText source;
    source.text.assign(text);
    source.options = options;
    source.prepare(renderParams().pitch);
    const std::string_view spoken = source.spoken();
    const SynthParams params = renderParams();

    Rendering rendering;
    Utterance u;
    for (std::size_t size = firstPrefix;; size *= 2) {
        const std::size_t end = TextPrefix::end(spoken, size);
        source.anchor = 0;
        u = Utterance::read(source, {0, end, end});
        rendering.plannedSamples = Synth::lengthOf(
            Synth::plan(u.clauses, params, Synth::Pacing{m_prosody.pace(), u.prosody, u.anchors}).segments);
        if (rendering.plannedSamples > Synth::maxSamples || end == spoken.size()) break;
    }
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
