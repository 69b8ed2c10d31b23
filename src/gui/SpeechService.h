#pragma once
// SPEAK's and EXPORT WAV's work, off the GUI thread. The service owns a
// worker thread and an engine of its own. SPEAK renders live, one utterance
// of the whole text, into samples the player plays while they come, a few
// seconds ahead of what the player has taken; EXPORT WAV renders exactly, as
// the render mode does, and writes the file. Results come back on the
// service's own thread.
//
// One request runs at a time: a new one replaces the one running, which is
// cancelled within a block of rendering, and stop() ends it the same way. A
// replaced or stopped request reports nothing, but for an export, which says
// that it wrote nothing. A file already being written is finished.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Engine.h"
#include "SpokenSamples.h"
#include "SynthParams.h"

class SpeechService : public QObject {
    Q_OBJECT

public:
    explicit SpeechService(QObject* parent = nullptr);
    // Stops what runs and waits for the worker (an export being written is
    // finished first).
    ~SpeechService() override;

    // The text as the render mode renders it, in voice: one utterance; beyond
    // the one-hour limit its first hour, or nothing, as tooLong says.
    static vantrel::Engine::Rendering renderWhole(vantrel::Engine& engine, const QString& text,
                                                  const vantrel::SynthParams& voice, vantrel::Engine::TooLong tooLong);

    // Starts rendering text for playing and returns the samples it fills;
    // spoken() follows once they are all there, and first failed() when
    // only the first hour of a longer text could be rendered.
    std::shared_ptr<SpokenSamples> speak(const QString& text, const vantrel::SynthParams& voice);
    // Rendered ahead of what a player has taken.
    static constexpr int aheadSeconds = 5;
    // Renders text and writes it as a WAV file at path; failed() follows
    // unless the whole file is in place. A text longer than one hour is
    // refused.
    void exportWav(const QString& text, const vantrel::SynthParams& voice, const QString& path);
    // Ends the request in progress, if any.
    void stop();

    // A request's outcome is due.
    bool busy() const { return m_awaited != 0; }
    // The worker renders or writes: for the request awaited, or for one
    // replaced and still stopping.
    bool working() const;

    // What a request running for longer than a moment is doing.
    struct Progress {
        enum class Stage { speaking, rendering, writing };
        Stage stage = Stage::rendering;
        double fraction = 0;       // of the rendering, 0 to 1
        std::size_t rendered = 0;  // samples of a SPEAK rendered so far
        bool operator==(const Progress&) const = default;
    };
    std::optional<Progress> progress() const { return m_progress; }

    // Shorter requests show no progress at all.
    static constexpr int momentMs = 300;
    static constexpr int progressIntervalMs = 100;

signals:
    // The samples of the SPEAK awaited are all there.
    void spoken();
    // Something asked for did not happen, or not in full: what, and why.
    void failed(const QString& message);
    void progressChanged();
    void busyChanged();
    // An export's file is in place.
    void wrote(const QString& path);

private:
    struct Request {
        enum class Kind { speak, exportWav };
        quint64 id = 0;
        Kind kind = Kind::speak;
        QString text;
        vantrel::SynthParams voice;
        QString path;
        std::shared_ptr<SpokenSamples> spoken;
    };

    void submit(Request request);
    // On the worker thread.
    void run(const Request& request);
    void renderLive(const Request& request);
    bool isLatest(quint64 id);
    // Back on the service's thread.
    void deliver(quint64 id, Request::Kind kind, const std::function<void()>& report);
    void tick();
    void setAwaited(quint64 id);
    void setProgress(const std::optional<Progress>& progress);

    QThread m_thread;
    QObject* m_worker = nullptr;                // lives in m_thread, which deletes it at its end
    std::unique_ptr<vantrel::Engine> m_engine;  // the worker's; other threads only cancel it

    // Between the threads.
    mutable std::mutex m_lock;
    quint64 m_latest = 0;   // the newest request, or the stop after it
    quint64 m_running = 0;  // the request the engine works on, 0 for none
    std::atomic<bool> m_writing{false};

    // On the service's thread.
    quint64 m_awaited = 0;                    // the request whose outcome is due, 0 for none
    std::shared_ptr<SpokenSamples> m_spoken;  // the latest SPEAK's
    QTimer m_ticker;                          // runs while anything runs
    QElapsedTimer m_since;                    // since the awaited request came
    std::optional<Progress> m_progress;
};
