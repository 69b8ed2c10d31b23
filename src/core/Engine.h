#pragma once
// The speech engine: the one road from text to samples for every caller (the
// render mode, --say, the window, the snapshot, the C library, the speech
// service module). One engine per caller; engines share nothing, so several
// can run in several threads.
//
// A text is spoken as utterances: by default its paragraphs (parted by a
// blank line), handed out in chunks of samples with the events (sentences,
// words, marks) that fall in them. Each utterance is rendered exactly (as the
// render mode renders that paragraph alone) or live (handed out as it is
// synthesised, a few blocks ahead), as the options say; see UtteranceStream.
// An exact utterance longer than the one-hour limit is split at clause ends.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ClauseReader.h"
#include "Effects.h"
#include "LiveEffects.h"
#include "Prosody.h"
#include "RenderControl.h"
#include "SampleBuffer.h"
#include "SpeechEvent.h"
#include "SpokenText.h"
#include "Synth.h"
#include "SynthParams.h"
#include "Utterance.h"
#include "UtteranceStream.h"
#include "WorkerThread.h"

namespace vantrel {

class Engine {
public:
    using Options = SpeakOptions;

    struct Chunk {
        std::span<const std::int16_t> samples;
        std::span<const float> values;        // the same samples before their 16-bit conversion
        std::span<const SpeechEvent> events;  // those whose sample falls in the chunk
    };

    enum class Status { chunk, finished, cancelled };

    // A whole text rendered as one utterance, as the render mode does it.
    struct Rendering {
        enum class Result { done, cancelled, tooLong } result = Result::done;
        std::vector<float> samples;
        std::vector<SpeechEvent> events;
        // The text's length in samples; for a text beyond the one-hour
        // limit, the length of as much of it as was read, itself beyond it.
        std::size_t plannedSamples = 0;
    };
    enum class TooLong { refuse, cut };  // at the one-hour limit: render nothing, or the first hour

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // A change of voice, prosody or longest utterance applies from the next
    // utterance on.
    void setVoice(const SynthParams& params);
    const SynthParams& voice() const { return m_voice; }
    // False, changing nothing, when a value lies outside -100..100.
    bool setProsody(const Prosody& prosody);
    const Prosody& prosody() const { return m_prosody; }
    // Samples per chunk (at least 1); 1024 unless set.
    void setChunkSamples(std::size_t samples) { m_chunkSamples = samples > 0 ? samples : 1; }
    // The longest exact utterance, in samples: a longer one is split at
    // clause ends (inside a clause only when one clause alone is longer). At
    // most, and unless set, the one-hour limit.
    void setLongestUtterance(std::size_t samples);
    // 1: every sample is computed on the caller's thread, and the engine's
    // own thread, if it had one, ends; 2 or more (the default 2): a second
    // thread of the engine's own shares the work. Samples are the same
    // either way. An utterance already under way keeps the threads it has.
    void setThreads(int threads);

    // Takes a copy of the text and returns at once; the work happens in next().
    // Whatever was being spoken is dropped.
    void start(std::string_view text, const Options& options = {});
    // The next chunk, valid until the next call on the engine; finished at the
    // end of the text, cancelled (once) after cancel().
    Status next(Chunk& chunk);
    // A text to speak once the text being spoken, and those queued before
    // it, have ended: with the options of the latest start(), as if it were
    // their next paragraph, its samples and events counted on from theirs.
    // While the last of one live utterance is finished, the engine's second
    // thread begins the next, so queued texts keep both threads busy. The
    // samples are those of each text started on its own. next() reports
    // finished once every text queued so far has been spoken.
    void queue(std::string_view text);
    // Whether a text queued has not begun to be handed out.
    bool queued() const { return !m_queued.empty() || m_coming; }
    // From any thread: next() stops within a block of work and reports the
    // cancel; the engine is ready for the next text at once.
    void cancel();

    Rendering render(std::string_view text, TooLong tooLong, const Options& options = {});

    // Of the utterance being rendered, 0 to 1.
    double progress() const { return m_control.progress(); }
    // A voice's level as an exact rendering of the calibration text shows it,
    // measured now (a few tens of milliseconds); live renderings scale to it.
    // Nothing once cancelled.
    std::optional<Synth::VoiceLevel> measureLevel(const SynthParams& params);

private:
    // The next utterance of a queued text, opened and worked on ahead by
    // the engine's second thread, which owns all of it until it is taken.
    struct Coming {
        std::unique_ptr<SpokenText> source;
        std::unique_ptr<ClauseReader> reader;
        std::unique_ptr<UtteranceStream> stream;  // none if the text has nothing to speak
        std::atomic<bool> enough{false};
        std::function<void()> work;
    };

    UtteranceStream::Setup setup(const Options& options) const;
    UtteranceStream::Tools tools(std::vector<double>& window);
    bool openStream();
    bool spentText() const;
    void beginComing();
    void takeComing();
    void dropComing();
    std::optional<Synth::VoiceLevel> knownLevel(const SynthParams& params) const;
    std::optional<Synth::VoiceLevel> levelOf(const SynthParams& params);
    Status cancelled();
    void reset();
    void applyThreads();

    SynthParams m_voice;
    Prosody m_prosody;
    std::size_t m_chunkSamples = 1024;
    std::size_t m_longest = Synth::maxSamples;
    bool m_ownThread = true;  // a second thread may share the work

    Options m_options;                                 // of the latest start
    std::unique_ptr<SpokenText> m_source;              // the text being spoken
    std::unique_ptr<ClauseReader> m_reader;            // its utterance being read
    std::unique_ptr<UtteranceStream> m_stream;         // and handed out
    std::deque<std::unique_ptr<SpokenText>> m_queued;  // the texts to follow
    std::unique_ptr<Coming> m_coming;                  // the next utterance, begun
    std::optional<Utterance> m_rest;                   // what a split left for the next
    std::uint64_t m_emitted = 0;                       // samples handed out before the current utterance
    std::vector<float> m_values;                       // the current chunk
    std::vector<std::int16_t> m_samples;
    std::vector<SpeechEvent> m_events;

    // Working memory kept from one utterance to the next.
    std::unique_ptr<WorkerThread> m_worker = std::make_unique<WorkerThread>();
    std::unique_ptr<Synth::ControlRing> m_ring = std::make_unique<Synth::ControlRing>();
    Synth::Effects m_effects;
    SampleBuffer m_buffer;
    // The current utterance's mix and the coming one's, in turn.
    std::array<std::vector<double>, 2> m_windows;
    std::size_t m_window = 0;
    struct CalibratedLevel {
        SynthParams params;
        Synth::VoiceLevel level;
    };
    std::vector<CalibratedLevel> m_levels;  // the latest few voices'
    RenderControl m_control;
};

}  // namespace vantrel
