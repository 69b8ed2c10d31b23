#include "UtteranceStream.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ControlPath.h"

namespace vantrel {

UtteranceStream::UtteranceStream(const Setup& setup, const Tools& tools, SpokenText& source, ClauseReader& reader,
                                 Utterance start, std::uint64_t offset)
    : m_setup(setup),
      m_tools(tools),
      m_source(source),
      m_reader(reader),
      m_offset(offset),
      m_u(std::move(start)),
      m_planner(setup.params, setup.pace),
      m_layers(setup.params, setup.rendering == SpeakOptions::Rendering::live),
      m_window(tools.window),
      m_worker(tools.worker) {
    m_window.clear();
    planRead();
}

void UtteranceStream::planRead() {
    if (m_planned == m_u.clauses.size()) return;
    m_planner.add(std::span<const PhonemeClause>(m_u.clauses).subspan(m_planned), m_u.pacing(m_setup.pace));
    m_planned = m_u.clauses.size();
}

void UtteranceStream::finishPlan() {
    m_planner.finish(m_u.pacing(m_setup.pace));
    m_final = true;
    // A live utterance has no buffer that the one-hour limit bounds.
    const bool silent = m_setup.skipEmpty && m_u.empty();
    const bool live = m_setup.rendering == SpeakOptions::Rendering::live;
    m_length = silent ? 0
                      : std::min(Synth::lengthOf(m_planner.seconds(), m_planner.plan().segments.empty(),
                                                 live ? longestLive : Synth::maxSamples),
                                 live ? longestLive : Synth::maxSamples);
}

std::size_t UtteranceStream::plannedLength() const {
    return Synth::lengthOf(m_planner.seconds(), m_planner.plan().segments.empty());
}

bool UtteranceStream::read() {
    if (m_stage != Stage::start) return true;
    if (!readAll()) return false;
    m_stage = Stage::read;
    return true;
}

bool UtteranceStream::prepare() {
    if (m_stage == Stage::exact || m_stage == Stage::live) return true;
    if (m_setup.rendering == SpeakOptions::Rendering::live && m_stage == Stage::start) return startLive();
    if (!read()) return false;
    if (*m_length == 0) {
        m_stage = Stage::exact;
        return true;
    }
    return renderExact();
}

// Reads until the end, or, where utterances are split, until the length
// passes the longest; then splits at the last clause end within it.
bool UtteranceStream::readAll() {
    const std::size_t limit = m_setup.split ? m_setup.longest : Synth::maxSamples;
    while (!m_reader.done() && plannedLength() <= limit) {
        if (m_tools.control.stopped()) return false;
        m_reader.more(m_source, m_u, m_tools.control.cancelled);
        planRead();
    }
    m_textLength = plannedLength();
    if (m_setup.split && m_textLength > m_setup.longest) {
        const Synth::Pacing pacing = m_u.pacing(m_setup.pace);
        if (auto split = splitAtLimit(m_u, m_planner.plan(), m_setup.params, pacing, m_setup.longest)) {
            m_u = std::move(split->first);
            m_rest = std::move(split->rest);
            m_planner = Synth::Planner(m_setup.params, m_setup.pace);
            m_planned = 0;
            planRead();
        }
    }
    finishPlan();
    return true;
}

// Reads and lays out until the plan lets the layers render `samples`, or is
// whole. A live utterance ends after the clause that takes it past the
// longest; the text goes on in the next.
bool UtteranceStream::readUntil(std::size_t samples) {
    while (!m_final && Synth::VoiceLayers::coveredBy(m_planner.seconds()) < samples) {
        if (m_tools.control.stopped()) return false;
        m_reader.more(m_source, m_u, m_tools.control.cancelled);
        planRead();
        if (m_reader.done() || (m_setup.split && plannedLength() > m_setup.longest)) finishPlan();
    }
    return true;
}

bool UtteranceStream::renderExact() {
    const std::size_t n = *m_length;
    RenderControl& control = m_tools.control;
    control.total.store(n * (m_layers.layerCount() + Synth::effectPasses(m_setup.params)));
    m_tools.buffer.resize(n, &control.cancelled);
    m_exact = m_tools.buffer.samples().data();
    double peak = 0;
    if (!m_layers.render(m_planner.plan().segments, n, m_exact, peak, &control, m_worker, m_tools.ring)) return false;
    if (m_setup.calibrate) m_calibrated.assign(m_exact, m_exact + n);
    return finishExact(peak);
}

Synth::VoiceLevel UtteranceStream::level() const {
    return Synth::VoiceLevel::measure(m_calibrated.data(), m_calibrated.size(), m_mixPeak, m_setup.params,
                                      m_layers.layerCount(), m_finish.limit ? m_finish.gain : 1.0);
}

bool UtteranceStream::finishExact(double peak) {
    const std::size_t n = *m_length;
    m_layers.closeStarts(n);
    const auto applied = m_tools.effects.apply({m_exact, n}, m_setup.params, peak, &m_tools.control, m_worker);
    if (!applied) return false;
    m_finish = applied->finish;
    m_mixPeak = applied->mixPeak;
    m_stage = Stage::exact;
    return true;
}

// The text is read as far as the first look-ahead: when that holds the
// whole utterance, it is rendered and finished exactly; else only a first
// window is rendered before the first chunk, and the rest ahead of it.
bool UtteranceStream::startLive() {
    const std::size_t lookAhead = firstLookAhead(m_layers.layerCount());
    if (!readUntil(lookAhead)) return false;
    if (m_final && *m_length == 0) {
        m_stage = Stage::exact;
        return true;
    }
    const bool whole = m_final && *m_length <= lookAhead;
    const std::size_t first =
        whole ? *m_length : std::min(firstWindow, Synth::VoiceLayers::coveredBy(m_planner.seconds()));
    m_window.resize(first);
    double peak = 0;
    if (!m_layers.render(m_planner.plan().segments, first, m_window.data(), peak, &m_tools.control, m_worker,
                         m_tools.ring))
        return false;
    if (whole) {
        m_exact = m_window.data();
        return finishExact(peak);
    }
    const auto level = m_tools.level();
    if (!level) return false;
    m_live.emplace(m_setup.params, *level);
    expectLength();
    m_live->mixed(m_window.data(), m_window.size());
    m_stage = Stage::live;
    return true;
}

// How long the mix still to be rendered will sound (rests aside): what has
// been laid out, and, until the whole is, that drawn out over the text still
// unread.
void UtteranceStream::expectLength() {
    const double sounding = m_planner.soundingSeconds() + Synth::leadInSeconds + Synth::tailSeconds;
    const double expected = m_final ? sounding : sounding * (1 + m_reader.unreadPerRead());
    const double rendered = double(m_layers.rendered() - m_layers.rested()) / Audio::sampleRate;
    m_live->expectRemaining(m_final && m_layers.rendered() == *m_length ? 0 : expected - rendered);
    // The progress shown: of the samples the utterance is expected to take,
    // in every layer, as an exact rendering counts them.
    const double length =
        m_final ? double(*m_length)
                : double(Synth::VoiceLayers::coveredBy(m_planner.seconds())) * (1 + m_reader.unreadPerRead());
    m_tools.control.total.store(std::uint64_t(length * double(m_layers.layerCount())) + 1);
}

// Renders at least as far as the next samples and the limiter's look-ahead
// need, and, from the step that holds the first sound on, up to mostAhead
// beyond them: soon after the start the level is set from seconds of what is
// to come, but the silent lead-in goes out without waiting for any of it. A
// call renders ahead as much as has been rendered so far, up to a few blocks
// of the layers: its work stays within the time the audio already rendered
// lasts, the first words come quickly, and later the worker is woken seldom,
// for many blocks, which the two threads share.
bool UtteranceStream::renderAhead(std::size_t wanted) {
    constexpr std::size_t leastPerCall = 4 * finishingStep;
    constexpr std::size_t mostPerCall = 16 * Synth::blockSize;
    const std::size_t rendered = m_layers.rendered();
    std::size_t target = wanted + Synth::LiveEffects::lookAhead;
    const std::size_t goal = m_settledEnd + mostAhead;
    const std::size_t aheadPerCall = std::clamp(rendered, leastPerCall, mostPerCall);
    const bool sounding = m_settledEnd + finishingStep > Synth::leadIn;
    if (sounding && goal >= rendered + leastAhead) target = std::max(target, std::min(goal, rendered + aheadPerCall));
    if (m_final) target = std::min(target, *m_length);
    if (target <= rendered) return true;
    if (!readUntil(target)) return false;
    target =
        m_final ? std::min(target, *m_length) : std::min(target, Synth::VoiceLayers::coveredBy(m_planner.seconds()));

    // What has been finished leaves the window once it is half of it.
    const std::size_t spent = m_finishedEnd - m_windowStart;
    if (spent > 0 && spent >= m_window.size() / 2) {
        m_window.erase(m_window.begin(), m_window.begin() + std::ptrdiff_t(spent));
        m_windowStart = m_finishedEnd;
    }
    const std::size_t old = m_window.size();
    m_window.resize(old + (target - rendered));
    double peak = 0;
    // The window stays where it is until the rendering is done: the steps
    // settled before are finished meanwhile.
    if (!m_layers.render(m_planner.plan().segments, target, m_window.data() + old, peak, &m_tools.control, m_worker,
                         m_tools.ring, [this] { return finishSettled(); }))
        return false;
    m_live->mixed(m_window.data() + old, target - rendered);
    expectLength();
    if (m_final && target == *m_length) m_layers.closeStarts(target);
    return true;
}

UtteranceStream::Status UtteranceStream::next(std::size_t most, std::vector<float>& values,
                                              std::vector<SpeechEvent>& events) {
    values.clear();
    events.clear();
    if (m_tools.control.stopped() || !prepare()) return Status::cancelled;
    if (m_length && m_position >= *m_length) return Status::ended;

    if (m_stage == Stage::exact) {
        const std::size_t count = std::min<std::size_t>(most, *m_length - m_position);
        m_finished.resize(count);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t k = std::size_t(m_position) + j;
            m_finished[j] = m_finish(m_exact[k], k);
        }
        values.resize(count);
        levelled(m_finished.data(), count, values.data());
    } else {
        // Settled and finished a step at a time, whatever the caller asks
        // for at once, so that the samples do not depend on how they are
        // asked for.
        while (m_ready.size() < most && !finishedWhole())
            if (!advance()) return Status::cancelled;
        const std::size_t count = std::min(most, m_ready.size());
        values.assign(m_ready.begin(), m_ready.begin() + std::ptrdiff_t(count));
        // What is left moves to the front: whatever the chunk size, the
        // buffer never outgrows a chunk and the steps settled ahead.
        m_ready.erase(m_ready.begin(), m_ready.begin() + std::ptrdiff_t(count));
    }
    m_position += values.size();
    const bool complete = m_final && m_position == *m_length;
    m_events.take(m_u, m_planner.plan(), m_layers.starts(), m_source, m_offset, m_offset + m_position, m_final,
                  complete, events);
    return Status::chunk;
}

bool UtteranceStream::renderedWhole() const {
    return m_stage == Stage::exact || (m_stage == Stage::live && m_final && m_layers.rendered() == *m_length);
}

bool UtteranceStream::finishedWhole() const { return m_final && m_finishedEnd == *m_length; }

// Before the first chunk is asked for, the steps are settled and finished
// just as next() does it, so the samples are the same however far this goes.
bool UtteranceStream::workAhead(const std::atomic<bool>& enough, std::size_t most) {
    WorkerThread* const worker = std::exchange(m_worker, nullptr);
    bool going = prepare();
    if (m_stage == Stage::live)
        while (going && !enough.load(std::memory_order_relaxed) && m_ready.size() < most && !finishedWhole())
            going = advance();
    m_worker = worker;
    return going;
}

// Settles the next step or finishes one; false when cancelled.
bool UtteranceStream::advance() {
    if (settlesAhead()) return settleStep();
    finishSettled();
    return true;
}

// Whether to settle the next step before finishing one: while none waits,
// and, once the first steps are out, while fewer wait than the most rendered
// ahead; so the first sound comes with nothing settled ahead, and later the
// steps are finished beside the renderings rather than between them, where
// the worker would wait.
bool UtteranceStream::settlesAhead() const {
    if (m_final && m_settledEnd == *m_length) return false;
    constexpr std::size_t mostSettled = 8 * Synth::blockSize;  // 1.5 s
    const std::size_t waiting = m_settledEnd - m_finishedEnd;
    return waiting == 0 || (m_finishedEnd >= mostSettled && waiting < mostAhead);
}

// The next step of a live rendering: rendered as far as it needs, with the
// level it is finished at.
bool UtteranceStream::settleStep() {
    if (!renderAhead(m_settledEnd + finishingStep)) return false;
    const std::size_t rendered = m_layers.rendered();
    const std::size_t ready = m_final && rendered == *m_length           ? rendered
                              : rendered > Synth::LiveEffects::lookAhead ? rendered - Synth::LiveEffects::lookAhead
                                                                         : 0;
    const std::size_t count = std::min(finishingStep, ready - m_settledEnd);
    m_settled.push_back({count, m_live->target(), m_final ? m_length : std::nullopt});
    m_settledEnd += count;
    return true;
}

// Finishes the first step settled, if any; false when none is.
bool UtteranceStream::finishSettled() {
    if (m_settled.empty()) return false;
    const Step step = m_settled.front();
    m_settled.pop_front();
    m_finished.resize(step.count);
    m_live->finish(step.target, m_window.data() + (m_finishedEnd - m_windowStart), step.count, step.length,
                   m_finished.data());
    const std::size_t at = m_ready.size();
    m_ready.resize(at + step.count);
    levelled(m_finished.data(), step.count, m_ready.data() + at);
    return true;
}

// Each finished sample, from m_finishedEnd on, at its level: the prosody's
// volume, times that of the markup around the word that last started.
void UtteranceStream::levelled(const double* finished, std::size_t count, float* out) {
    const Synth::SegmentPlan& plan = m_planner.plan();
    const std::vector<std::uint64_t>& starts = m_layers.starts();
    const std::vector<double>& volume = m_u.volume;
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint64_t sample = m_finishedEnd + j;
        while (m_levelWord + 1 < volume.size()) {
            const std::size_t next = plan.words[m_levelWord + 1];
            if (next >= starts.size() || starts[next] == Synth::unreached || sample < starts[next]) break;
            ++m_levelWord;
        }
        const double level = volume.empty() ? m_setup.gain : m_setup.gain * volume[m_levelWord];
        const float f = float(finished[j]);
        out[j] = level == 1 ? f : float(f * level);
    }
    m_finishedEnd += count;
}

}  // namespace vantrel
