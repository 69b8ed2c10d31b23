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

// The next utterance of a text: the rest of one that was split, the text of
// one that ended at the limit, or the next paragraph (line); none at the
// end of the text.
std::unique_ptr<UtteranceStream> openIn(SpokenText& source, std::unique_ptr<ClauseReader>& reader,
                                        std::optional<Utterance>& rest, const UtteranceStream::Setup& setup,
                                        const UtteranceStream::Tools& tools, std::uint64_t offset) {
    Utterance start;
    if (rest) {
        start = std::move(*rest);
        rest.reset();
    } else if (!reader || reader->done()) {
        source.prepare(setup.params.pitch, &tools.control.cancelled);
        const std::string_view spoken = source.spoken();
        const auto parse = Reading::parser(source.options.reading);
        const bool live = source.options.rendering == SpeakOptions::Rendering::live;
        const auto range = UtteranceBounds::next(spoken, source.position, source.options.split, true);
        if (range) {
            source.position = range->next;
            reader = std::make_unique<ClauseReader>(*range, parse, live);
        } else if (source.markup && source.anchor < source.markup->anchors.size()) {
            // Marks after the last words still have their place.
            const UtteranceBounds::Range end{source.position, source.position, source.position};
            start = Utterance::read(source, end);
            source.anchor = source.markup->anchors.size();
            reader = std::make_unique<ClauseReader>(end, parse, live);
        } else {
            return nullptr;
        }
    }
    return std::make_unique<UtteranceStream>(setup, tools, source, *reader, std::move(start), offset);
}

}  // namespace

Engine::Engine() = default;
Engine::~Engine() { reset(); }

void Engine::setVoice(const SynthParams& params) {
    dropComing();
    m_voice = params;
}

bool Engine::setProsody(const Prosody& prosody) {
    if (!prosody.valid()) return false;
    dropComing();
    m_prosody = prosody;
    return true;
}

void Engine::setLongestUtterance(std::size_t samples) {
    dropComing();
    m_longest = std::clamp<std::size_t>(samples, 1, Synth::maxSamples);
}

void Engine::setThreads(int threads) {
    dropComing();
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
    m_options = options;
}

void Engine::cancel() { m_control.cancelled.store(true); }

void Engine::queue(std::string_view text) {
    auto source = std::make_unique<SpokenText>();
    source->text.assign(text);
    source->options = m_options;
    m_queued.push_back(std::move(source));
}

void Engine::reset() {
    dropComing();
    m_queued.clear();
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

UtteranceStream::Tools Engine::tools(std::vector<double>& window) {
    return {m_control, m_worker.get(), *m_ring, m_effects, m_buffer, window, [this, params = setup({}).params] {
                return levelOf(params);
            }};
}

// The next utterance: of the text being spoken, else of the texts queued;
// false at the end of the last.
bool Engine::openStream() {
    for (;;) {
        if (m_coming) {
            takeComing();
            if (m_stream) return true;
        }
        if (m_source) {
            applyThreads();
            m_stream =
                openIn(*m_source, m_reader, m_rest, setup(m_source->options), tools(m_windows[m_window]), m_emitted);
            if (m_stream) return true;
        }
        if (m_queued.empty()) return false;
        m_source = std::move(m_queued.front());
        m_queued.pop_front();
        m_reader.reset();
    }
}

// Whether the text being spoken has nothing left after the utterance being
// handed out.
bool Engine::spentText() const {
    const SpokenText& source = *m_source;
    return !m_rest && m_reader && m_reader->done() &&
           !UtteranceBounds::next(source.spoken(), source.position, source.options.split, true) &&
           !(source.markup && source.anchor < source.markup->anchors.size());
}

// Once every sample of a live utterance is rendered, the rest of it is only
// finished, on this thread: the worker opens the first utterance of the next
// text meanwhile, renders and finishes its beginning. It needs the voice's
// level at hand, for it cannot measure one.
void Engine::beginComing() {
    if (m_coming || m_queued.empty() || !m_worker) return;
    const UtteranceStream::Setup next = setup(m_queued.front()->options);
    if (next.rendering != SpeakOptions::Rendering::live || !m_stream->renderedWhole() || !spentText()) return;
    const std::optional<Synth::VoiceLevel> level = knownLevel(next.params);
    if (!level) return;
    m_coming = std::make_unique<Coming>();
    Coming& coming = *m_coming;
    coming.source = std::move(m_queued.front());
    m_queued.pop_front();
    UtteranceStream::Tools own = tools(m_windows[1 - m_window]);
    own.level = [level] { return level; };
    const std::uint64_t offset = m_emitted + *m_stream->length();
    coming.work = [&coming, next, own, offset] {
        std::optional<Utterance> none;
        coming.stream = openIn(*coming.source, coming.reader, none, next, own, offset);
        if (coming.stream) coming.stream->workAhead(coming.enough, UtteranceStream::mostAhead);
    };
    if (!m_worker->post(coming.work)) {
        m_queued.push_front(std::move(coming.source));
        m_coming.reset();
    }
}

// The coming utterance becomes the one handed out, in its own text; its
// stream goes on from where the worker left it.
void Engine::takeComing() {
    m_coming->enough.store(true, std::memory_order_relaxed);
    m_worker->wait();
    m_source = std::move(m_coming->source);
    m_reader = std::move(m_coming->reader);
    m_stream = std::move(m_coming->stream);
    m_rest.reset();
    m_window = 1 - m_window;
    m_coming.reset();
}

// The coming utterance given up: its text goes back to the front of the
// queue, to be read afresh.
void Engine::dropComing() {
    if (!m_coming) return;
    m_coming->enough.store(true, std::memory_order_relaxed);
    m_worker->wait();
    auto text = std::make_unique<SpokenText>();
    text->text = std::move(m_coming->source->text);
    text->options = m_coming->source->options;
    m_coming.reset();
    m_queued.push_front(std::move(text));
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
            beginComing();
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
    UtteranceStream stream(whole, tools(m_windows[m_window]), source, reader, {}, 0);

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
std::optional<Synth::VoiceLevel> Engine::knownLevel(const SynthParams& params) const {
    for (const CalibratedLevel& known : m_levels)
        if (known.params == params) return known.level;
    if (const Synth::VoiceLevel* stock = StockVoiceLevels::of(params)) return *stock;
    return std::nullopt;
}

std::optional<Synth::VoiceLevel> Engine::levelOf(const SynthParams& params) {
    if (const auto known = knownLevel(params)) return known;
    const auto level = measureLevel(params);
    if (!level) return std::nullopt;
    if (m_levels.size() == calibratedVoices) m_levels.erase(m_levels.begin());
    m_levels.push_back({params, *level});
    return level;
}

std::optional<Synth::VoiceLevel> Engine::measureLevel(const SynthParams& params) {
    dropComing();  // the worker may be needed
    SpokenText source;
    source.text.assign(calibrationText);
    ClauseReader reader({0, calibrationText.size(), calibrationText.size()}, &TextNorm::parse, false);
    UtteranceStream::Setup exact{params};
    exact.split = false;
    exact.calibrate = true;
    // Memory of its own: it may be measured while a live utterance starts.
    SampleBuffer buffer;
    std::vector<double> window;
    UtteranceStream stream(exact, {m_control, m_worker.get(), *m_ring, m_effects, buffer, window, {}}, source, reader,
                           {}, 0);
    if (!stream.prepare()) return std::nullopt;
    return stream.level();
}

}  // namespace vantrel
