#include "SpeechService.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <utility>

#include "Synth.h"
#include "WavWriter.h"

using namespace vantrel;

namespace {

QString tooLongFor(const char* what) {
    return QStringLiteral("THE TEXT IS TOO LONG: %1 %2 MINUTES OF AUDIO")
        .arg(QLatin1String(what))
        .arg(Synth::maxSamples / Synth::sampleRate / 60);
}

}  // namespace

SpeechService::SpeechService(QObject* parent)
    : QObject(parent), m_worker(new QObject), m_engine(std::make_unique<Engine>()) {
    m_thread.setObjectName(QStringLiteral("speech"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The window comes first: rendering, and the threads it starts, run at
    // a lower priority, so the event loop never waits long for a core.
    connect(&m_thread, &QThread::started, m_worker, [] { setpriority(PRIO_PROCESS, gettid(), 5); });
    m_thread.start();
    m_ticker.setInterval(progressIntervalMs);
    connect(&m_ticker, &QTimer::timeout, this, &SpeechService::tick);
}

// A cancel that reached the engine just before it began its rendering is
// lost; it is repeated until the worker is done.
SpeechService::~SpeechService() {
    {
        const std::lock_guard lock(m_lock);
        ++m_latest;
        m_engine->cancel();
    }
    if (m_spoken) m_spoken->abandon();
    m_thread.quit();
    while (!m_thread.wait(QDeadlineTimer(progressIntervalMs))) {
        const std::lock_guard lock(m_lock);
        if (m_running) m_engine->cancel();
    }
}

Engine::Rendering SpeechService::renderWhole(Engine& engine, const QString& text, const SynthParams& voice,
                                             Engine::TooLong tooLong) {
    engine.setVoice(voice);
    return engine.render(text.toStdString(), tooLong, {.split = UtteranceBounds::Split::whole});
}

std::shared_ptr<SpokenSamples> SpeechService::speak(const QString& text, const SynthParams& voice) {
    auto spoken = std::make_shared<SpokenSamples>(Synth::maxSamples, std::size_t(aheadSeconds) * Synth::sampleRate);
    submit({.kind = Request::Kind::speak, .text = text, .voice = voice, .path = {}, .spoken = spoken});
    m_spoken = std::move(spoken);
    return m_spoken;
}

void SpeechService::exportWav(const QString& text, const SynthParams& voice, const QString& path) {
    submit({.kind = Request::Kind::exportWav, .text = text, .voice = voice, .path = path, .spoken = {}});
}

void SpeechService::submit(Request request) {
    {
        const std::lock_guard lock(m_lock);
        request.id = ++m_latest;
        if (m_running) m_engine->cancel();
    }
    if (m_spoken) std::exchange(m_spoken, nullptr)->abandon();
    setAwaited(request.id);
    m_since.start();
    m_ticker.start();
    QMetaObject::invokeMethod(
        m_worker, [this, request = std::move(request)] { run(request); }, Qt::QueuedConnection);
}

void SpeechService::stop() {
    {
        const std::lock_guard lock(m_lock);
        ++m_latest;
        if (m_running) m_engine->cancel();
    }
    if (m_spoken) std::exchange(m_spoken, nullptr)->abandon();
    setAwaited(0);
    setProgress(std::nullopt);
}

bool SpeechService::working() const {
    const std::lock_guard lock(m_lock);
    return m_running != 0 || m_writing;
}

bool SpeechService::isLatest(quint64 id) {
    const std::lock_guard lock(m_lock);
    return id == m_latest;
}

// A replaced request is skipped before it starts and dropped when it ends,
// its samples let go here rather than on the GUI thread.
void SpeechService::run(const Request& request) {
    if (request.kind == Request::Kind::speak) return renderLive(request);
    const bool exporting = request.kind == Request::Kind::exportWav;
    const auto cancelled = [&] {
        if (exporting)
            deliver(request.id, request.kind,
                    [this, path = request.path] { emit failed("EXPORT WAV CANCELLED: " + path); });
    };
    {
        const std::lock_guard lock(m_lock);
        if (request.id != m_latest) return cancelled();
        m_running = request.id;
    }
    Engine::Rendering rendering =
        renderWhole(*m_engine, request.text, request.voice, exporting ? Engine::TooLong::refuse : Engine::TooLong::cut);
    using Result = Engine::Rendering::Result;
    {
        const std::lock_guard lock(m_lock);
        m_running = 0;
        m_writing = exporting && rendering.result == Result::done;
    }
    if (rendering.result == Result::cancelled) return cancelled();
    if (rendering.result == Result::tooLong)
        return deliver(request.id, request.kind, [this] { emit failed(tooLongFor("ONE RENDERING HOLDS AT MOST")); });
    const WavWriter::Result written =
        WavWriter::write(rendering.samples, QFile::encodeName(request.path).toStdString());
    m_writing = false;
    if (!written.ok) {
        deliver(request.id, request.kind, [this, path = request.path, error = QString::fromStdString(written.error)] {
            emit failed("EXPORT WAV FAILED: " + path + ": " + error);
        });
    } else {
        deliver(request.id, request.kind, [this, path = request.path] { emit wrote(path); });
    }
}

// The samples go out as the engine hands them out, as far ahead of the
// player as the samples allow; a text beyond the one-hour limit is spoken
// up to it. However it ends, the samples are finished where they stand.
void SpeechService::renderLive(const Request& request) {
    SpokenSamples& samples = *request.spoken;
    {
        const std::lock_guard lock(m_lock);
        if (request.id != m_latest) return samples.finish();
        m_running = request.id;
    }
    m_engine->setVoice(request.voice);
    m_engine->start(request.text.toStdString(), {.split = UtteranceBounds::Split::whole,
                                                 .rendering = SpeakOptions::Rendering::live,
                                                 .reading = SpeakOptions::Reading::plain});
    Engine::Chunk chunk;
    Engine::Status status = Engine::Status::chunk;
    bool cut = false;
    while (!cut && samples.waitForRoom() && (status = m_engine->next(chunk)) == Engine::Status::chunk)
        cut = samples.append(chunk.values) < chunk.values.size();
    {
        const std::lock_guard lock(m_lock);
        m_running = 0;
    }
    samples.finish();
    if (cut || status == Engine::Status::finished) {
        deliver(request.id, request.kind, [this, cut] {
            if (cut) emit failed(tooLongFor("SPEAKING ONLY THE FIRST"));
            emit spoken();
        });
    }
}

// The outcome of the awaited request ends the wait. A replaced rendering
// for playing has nothing more to say; an export tells what became of its
// file in any case.
void SpeechService::deliver(quint64 id, Request::Kind kind, const std::function<void()>& report) {
    QMetaObject::invokeMethod(
        this,
        [this, id, kind, report] {
            const bool awaited = id == m_awaited;
            if (awaited) {
                setAwaited(0);
                setProgress(std::nullopt);
            }
            if (report && (awaited || kind == Request::Kind::exportWav)) report();
        },
        Qt::QueuedConnection);
}

// Keeps the progress shown, and cancels again a replaced rendering that
// began just after its cancel.
void SpeechService::tick() {
    bool replacedRuns = false;
    {
        const std::lock_guard lock(m_lock);
        replacedRuns = m_running && m_running != m_latest;
        if (replacedRuns) m_engine->cancel();
    }
    if (m_awaited && (m_progress || m_since.elapsed() >= momentMs)) {
        const auto stage = m_spoken    ? Progress::Stage::speaking
                           : m_writing ? Progress::Stage::writing
                                       : Progress::Stage::rendering;
        setProgress(Progress{stage, std::clamp(m_engine->progress(), 0.0, 1.0), m_spoken ? m_spoken->size() : 0});
    }
    if (!m_awaited && !replacedRuns) m_ticker.stop();
}

void SpeechService::setAwaited(quint64 id) {
    const bool wasBusy = busy();
    m_awaited = id;
    if (busy() != wasBusy) emit busyChanged();
}

void SpeechService::setProgress(const std::optional<Progress>& progress) {
    if (progress == m_progress) return;
    m_progress = progress;
    emit progressChanged();
}
