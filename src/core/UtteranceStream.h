#pragma once
// One utterance on its way out: its text read as far as needed, laid out in
// time, rendered by the voice's layers and finished, then handed out in
// order with its events. Two ways:
// - exact: the whole utterance is read, rendered and finished before its
//   first sample, as a file holds it;
// - live: reading and rendering run a few blocks ahead of what has been
//   handed out, and the effects that need the whole utterance become
//   streaming ones (LiveEffects). An utterance whose whole mix fits in the
//   first look-ahead is finished exactly, so a short text sounds as its file.
// Either way a cancel stops the work within a block.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ClauseReader.h"
#include "Effects.h"
#include "LiveEffects.h"
#include "RenderControl.h"
#include "SampleBuffer.h"
#include "Segments.h"
#include "SpeechEvent.h"
#include "SpokenText.h"
#include "Synth.h"
#include "Utterance.h"

namespace vantrel {

class WorkerThread;

class UtteranceStream {
public:
    struct Setup {
        SynthParams params;  // guarded, with the prosody's pitch
        double pace = 1;     // the prosody's rate
        double gain = 1;     // the prosody's volume
        SpeakOptions::Rendering rendering = SpeakOptions::Rendering::exact;
        // Samples: an exact utterance longer than this is split at a clause
        // end (or inside its first clause) and the rest spoken next; a live
        // one ends after the clause that passes it, and its text goes on in
        // the next.
        std::size_t longest = Synth::maxSamples;
        bool split = true;       // false: one utterance whatever its length, cut at the one-hour limit
        bool skipEmpty = true;   // an utterance without words or marks has no samples at all
        bool calibrate = false;  // an exact rendering measures how its peak grows with length
    };
    // What the engine lends each of its utterances.
    struct Tools {
        RenderControl& control;
        WorkerThread* worker;
        Synth::ControlRing& ring;
        Synth::Effects& effects;
        SampleBuffer& buffer;
        // Where a live rendering keeps its mix: memory of some megabytes
        // that an engine keeps for its next utterances.
        std::vector<double>& window;
        // The voice's calibrated level, for a live rendering that needs one.
        std::function<std::optional<Synth::VoiceLevel>()> level;
    };

    // Starts with the clauses already read (the rest of a split utterance),
    // then reads on through reader; samples are counted from offset in events.
    UtteranceStream(const Setup& setup, const Tools& tools, SpokenText& source, ClauseReader& reader, Utterance start,
                    std::uint64_t offset);

    // Reads the text of an exact utterance whole (or as far as the limit).
    // False when cancelled.
    bool read();
    // Does what comes before the first sample: reads, renders and finishes
    // an exact utterance; reads and renders the first look-ahead of a live
    // one. False when cancelled.
    bool prepare();
    // Of an exact utterance rendered to calibrate, once prepared: the level
    // its mix reached.
    Synth::VoiceLevel level() const;

    enum class Status { chunk, ended, cancelled };
    // The next samples, at most `most` of them, into values (replaced), and
    // the events that fall in them into events (replaced).
    Status next(std::size_t most, std::vector<float>& values, std::vector<SpeechEvent>& events);

    // Whether every sample has been rendered, so that only finishing is
    // left: the rest needs neither the worker nor the engine's rings.
    bool renderedWhole() const;
    // Before the first next(), on a thread of its own and without the
    // worker: prepares, and settles and finishes live steps ahead until
    // `enough` is set or `most` samples are ready to hand out. The samples
    // are the same however far it goes. False when cancelled.
    bool workAhead(const std::atomic<bool>& enough, std::size_t most);

    // Once ended: what a split left for the next utterance.
    std::optional<Utterance> takeRest() { return std::move(m_rest); }
    // Samples handed out so far.
    std::uint64_t position() const { return m_position; }
    // Samples in all, once known.
    std::optional<std::size_t> length() const { return m_length; }
    // Of an exact utterance, once its first chunk is out: the length of as
    // much of its text as was read, beyond the one-hour limit for a longer text.
    std::size_t textLength() const { return m_textLength; }

    // The first look-ahead of a live rendering, how far its text is read
    // before the first chunk: an utterance within it (a second and a half of
    // a voice of one layer, as much work but at least half a second in a
    // voice of several) is rendered whole and exactly, so that a short word
    // sounds as it does in a file. And the most a live rendering renders ahead.
    static std::size_t firstLookAhead(std::size_t layers) {
        return std::max(Audio::samplesIn(500), Audio::samplesIn(1500) / layers);
    }
    // What a live rendering renders before its first chunk.
    static constexpr std::size_t firstWindow = Audio::samplesIn(30);
    // A live rendering is finished this many samples at a time.
    static constexpr std::size_t finishingStep = 1024;
    static constexpr std::size_t mostAhead = Audio::samplesIn(8000);
    // Once well ahead, a live rendering renders this much at a time: a
    // rendering of many blocks keeps both threads busy, and its end, where
    // one thread waits while the other renders the last block, comes seldom.
    static constexpr std::size_t leastAhead = 16 * Synth::blockSize;
    // A live utterance has no such limit but for the range of its sample count.
    static constexpr std::size_t longestLive = std::size_t(1) << 52;

private:
    bool readAll();
    bool readUntil(std::size_t samples);
    void planRead();
    void finishPlan();
    std::size_t plannedLength() const;
    bool renderExact();
    bool finishExact(double peak);
    bool startLive();
    bool renderAhead(std::size_t to);
    void expectLength();
    bool settlesAhead() const;
    bool finishedWhole() const;
    bool advance();
    bool settleStep();
    bool finishSettled();
    void levelled(const double* finished, std::size_t count, float* out);

    const Setup m_setup;
    const Tools m_tools;
    SpokenText& m_source;
    ClauseReader& m_reader;
    const std::uint64_t m_offset;

    Utterance m_u;
    std::optional<Utterance> m_rest;
    Synth::Planner m_planner;
    std::size_t m_planned = 0;  // clauses laid out
    bool m_final = false;       // the plan is whole
    std::optional<std::size_t> m_length;
    std::size_t m_textLength = 0;
    Synth::VoiceLayers m_layers;
    UtteranceEvents m_events;

    enum class Stage { start, read, exact, live } m_stage = Stage::start;
    // The rendered mix: from sample 0 on for an exact rendering (in the
    // engine's buffer, or m_window when a live one turned exact), from
    // m_windowStart on for a live one.
    std::vector<double>& m_window;
    std::size_t m_windowStart = 0;
    WorkerThread* m_worker;  // none while working ahead on a thread of its own
    double* m_exact = nullptr;
    Synth::Finish m_finish;
    std::optional<Synth::LiveEffects> m_live;
    double m_mixPeak = 0;
    std::vector<double> m_calibrated;  // the mix, before the effects, of a rendering that calibrates

    // A live rendering's steps are settled in order (rendered as far as
    // they need, the level they are finished at fixed) and finished in
    // order, later: while the worker renders what comes next, this thread
    // finishes what it can.
    struct Step {
        std::size_t count;
        double target;                      // LiveEffects::target() once settled
        std::optional<std::size_t> length;  // the utterance's, if known by then
    };
    std::deque<Step> m_settled;     // not yet finished
    std::size_t m_settledEnd = 0;   // samples of the steps settled
    std::uint64_t m_position = 0;   // samples handed out
    std::size_t m_finishedEnd = 0;  // samples finished
    std::size_t m_levelWord = 0;    // the word whose level holds at m_finishedEnd
    std::vector<double> m_finished;
    std::vector<float> m_ready;  // live: finished, not yet handed out
};

}  // namespace vantrel
