#include "Engine.h"

#include "StockVoiceLevels.h"
#include "TextNorm.h"
#include "WavWriter.h"

namespace vantrel {

namespace {

// What a live rendering's level is set from before the whole of a long
// utterance is known: the peak an exact rendering of this text reaches in
// the voice. A few seconds of plain prose with every kind of vowel.
constexpr std::string_view calibrationText =
    "The quick brown fox jumps over the lazy dog. How loud could our voice be, I wonder? Speech that "
    "starts at once is what a listener wants.";
constexpr std::size_t calibratedVoices = 8;

}  // namespace

Engine::Engine() = default;
Engine::~Engine() = default;

bool Engine::setProsody(const Prosody& prosody) {
    if (!prosody.valid()) return false;
    m_prosody = prosody;
    return true;
}

void Engine::setThreads(int threads) {
    m_ownThread = threads > 1;
    applyThreads();
}

// Between utterances only: a stream works with the worker it was given.
void Engine::applyThreads() {
    if (m_stream) return;
    if (!m_ownThread)
        m_worker.reset();
    else if (!m_worker)
        m_worker = std::make_unique<WorkerThread>();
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
    m_stream.reset();
    m_reader.reset();
    m_rest.reset();
    m_source.reset();
    m_emitted = 0;
    m_buffer.clear();
}

Engine::Status Engine::cancelled() {
    reset();
    m_control.cancelled.store(false);
    return Status::cancelled;
}

UtteranceStream::Setup Engine::setup(const Options& options) const {
    SynthParams params = m_voice;
    params.pitch *= m_prosody.pitchFactor();
    return {Synth::guarded(params), m_prosody.pace(), m_prosody.gain(), options.rendering, m_longest};
}

UtteranceStream::Tools Engine::tools() {
    return {m_control, m_worker.get(), *m_ring, m_effects, m_buffer, m_window, [this, params = setup({}).params] {
                return levelOf(params);
            }};
}

// The next utterance of the text: the rest of one that was split, the text
// of one that ended at the limit, or the next paragraph (line); false at the
// end of the text.
bool Engine::openStream() {
    if (!m_source) return false;
    applyThreads();
    SpokenText& source = *m_source;
    Utterance start;
    if (m_rest) {
        start = std::move(*m_rest);
        m_rest.reset();
    } else if (!m_reader || m_reader->done()) {
        source.prepare(setup(source.options).params.pitch, &m_control.cancelled);
        const std::string_view spoken = source.spoken();
        const bool live = source.options.rendering == SpeakOptions::Rendering::live;
        const auto range = UtteranceBounds::next(spoken, source.position, source.options.split, true);
        if (range) {
            source.position = range->next;
            m_reader.emplace(*range, Reading::parser(source.options.reading), live);
        } else if (source.markup && source.anchor < source.markup->anchors.size()) {
            // Marks after the last words still have their place.
            const UtteranceBounds::Range end{source.position, source.position, source.position};
            start = Utterance::read(source, end);
            source.anchor = source.markup->anchors.size();
            m_reader.emplace(end, Reading::parser(source.options.reading), live);
        } else {
            return false;
        }
    }
    m_stream = std::make_unique<UtteranceStream>(setup(source.options), tools(), source, *m_reader, std::move(start),
                                                 m_emitted);
    return true;
}

Engine::Status Engine::next(Chunk& chunk) {
    if (m_control.stopped()) return cancelled();
    for (;;) {
        if (!m_stream && !openStream()) {
            if (m_control.stopped()) return cancelled();
            reset();
            return Status::finished;
        }
        switch (m_stream->next(m_chunkSamples, m_values, m_events)) {
        case UtteranceStream::Status::chunk:
            m_samples.resize(m_values.size());
            for (std::size_t k = 0; k < m_values.size(); ++k) m_samples[k] = WavWriter::toPcm16(m_values[k]);
            chunk = {m_samples, m_values, m_events};
            return Status::chunk;
        case UtteranceStream::Status::cancelled:
            return cancelled();
        case UtteranceStream::Status::ended:
            m_emitted += m_stream->position();
            m_rest = m_stream->takeRest();
            m_stream.reset();
            // An engine keeps at most a few megabytes between utterances.
            m_buffer.clear();
            break;
        }
    }
}

// The whole text as one utterance, read first so that a text beyond the
// one-hour limit is refused before anything is rendered.
Engine::Rendering Engine::render(std::string_view text, TooLong tooLong, const Options& options) {
    reset();
    m_control.cancelled.store(false);
    SpokenText source;
    source.text.assign(text);
    source.options = options;
    UtteranceStream::Setup whole = setup(options);
    whole.rendering = SpeakOptions::Rendering::exact;
    whole.split = false;
    whole.skipEmpty = false;
    source.prepare(whole.params.pitch, &m_control.cancelled);
    const std::size_t end = source.spoken().size();
    ClauseReader reader({0, end, end}, Reading::parser(options.reading), false);
    UtteranceStream stream(whole, tools(), source, reader, {}, 0);

    Rendering rendering;
    const auto stopped = [&] {
        reset();
        m_control.cancelled.store(false);
        rendering = {};
        rendering.result = Rendering::Result::cancelled;
        return rendering;
    };
    if (!stream.prepare()) return stopped();
    rendering.plannedSamples = stream.textLength();
    if (rendering.plannedSamples > Synth::maxSamples && tooLong == TooLong::refuse) {
        rendering.result = Rendering::Result::tooLong;
        return rendering;
    }
    rendering.samples.reserve(stream.length().value_or(0));
    adviseHugePages(rendering.samples.data(), rendering.samples.capacity() * sizeof(float));
    constexpr std::size_t gathered = std::size_t(1) << 16;
    for (;;) {
        const auto status = stream.next(gathered, m_values, m_events);
        if (status == UtteranceStream::Status::ended) break;
        if (status == UtteranceStream::Status::cancelled) return stopped();
        rendering.samples.insert(rendering.samples.end(), m_values.begin(), m_values.end());
        rendering.events.insert(rendering.events.end(), m_events.begin(), m_events.end());
    }
    m_buffer.clear();
    return rendering;
}

// The stock voices' levels are known; another voice's is measured once and
// kept among the latest few.
std::optional<Synth::VoiceLevel> Engine::levelOf(const SynthParams& params) {
    for (const CalibratedLevel& known : m_levels)
        if (known.params == params) return known.level;
    if (const Synth::VoiceLevel* stock = StockVoiceLevels::of(params)) return *stock;
    const auto level = measureLevel(params);
    if (!level) return std::nullopt;
    if (m_levels.size() == calibratedVoices) m_levels.erase(m_levels.begin());
    m_levels.push_back({params, *level});
    return level;
}

std::optional<Synth::VoiceLevel> Engine::measureLevel(const SynthParams& params) {
    SpokenText source;
    source.text.assign(calibrationText);
    ClauseReader reader({0, calibrationText.size(), calibrationText.size()}, &TextNorm::parse, false);
    UtteranceStream::Setup exact{params};
    exact.split = false;
    exact.calibrate = true;
    // Memory of its own: it may be measured while a live utterance starts.
    SampleBuffer buffer;
    std::vector<double> window;
    UtteranceStream::Tools own = tools();
    UtteranceStream stream(exact, {m_control, own.worker, own.ring, own.effects, buffer, window, {}}, source, reader,
                           {}, 0);
    if (!stream.prepare()) return std::nullopt;
    return stream.level();
}

}  // namespace vantrel
