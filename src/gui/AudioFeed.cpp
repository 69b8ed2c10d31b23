#include "AudioFeed.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "SampleSource.h"
#include "Synth.h"

using namespace vantrel;

namespace {

constexpr qint64 bytesPerFrame = sizeof(float);
// A sound server may start a new stream this late (an idle PulseAudio null
// sink has rendered up to two seconds ahead); a playhead that has not
// started by then will not.
constexpr qint64 startMs = 3000;
// Once started, a playhead that stands still this long while there are
// samples to play belongs to a stream that takes no data.
constexpr qint64 stallMs = 1000;
constexpr int recheckMs = 250;
// A drained stream has handed its last samples to the device, which may
// still be playing them for as long as its latency; after this long they
// have been heard whatever the playhead says.
constexpr int drainedMs = 1000;
// Rendered samples wait this long at most before the sink starts: the
// stream starts playing once it holds what it had when it was made.
constexpr int firstSamplesMs = 100;
constexpr int watchMs = 5;
constexpr int tailMs = 250;
// Well within a frame of the oscilloscope, which reads the playhead.
constexpr int publishMs = 2;

qint64 framesForUSecs(qint64 usecs) { return usecs * Synth::sampleRate / 1'000'000; }

const QString noData = QStringLiteral("NO SOUND: THE SOUND SERVER TAKES NO DATA");
const QString serverGone = QStringLiteral("NO SOUND: THE SOUND SERVER WENT AWAY");

}  // namespace

const QString AudioFeed::noServer = QStringLiteral("NO SOUND: NO SOUND SERVER TO PLAY ON");

AudioFeed::AudioFeed(QObject* parent)
    : QObject(parent), m_firstSamples(new QTimer(this)), m_endCheck(new QTimer(this)), m_publish(new QTimer(this)) {
    m_firstSamples->setInterval(watchMs);
    connect(m_firstSamples, &QTimer::timeout, this, &AudioFeed::startWhenReady);
    m_endCheck->setSingleShot(true);
    connect(m_endCheck, &QTimer::timeout, this, &AudioFeed::checkEnd);
    m_publish->setInterval(publishMs);
    connect(m_publish, &QTimer::timeout, this, &AudioFeed::publish);
}

void AudioFeed::play(quint64 generation, std::shared_ptr<SpokenSamples> samples, const QAudioDevice& device) {
    m_generation = generation;
    m_samples = std::move(samples);
    m_source = new SampleSource(m_samples);
    m_device = device;
    startWhenReady();
}

// Each playback has a sink of its own. A sink used again asks the server for
// the buffer its last stream got, and gets less each time: after a few
// playbacks the buffer is smaller than the sink's feed period and the sink
// never feeds it again, a silent stream.
//
// A sink is stopped before it goes: its destructor closes its stream without
// leaving the playing state, and a feed it had queued for itself would then
// write to a stream that is gone. It is deleted later, not here, for its
// destructor runs the event loop.
void AudioFeed::stop() {
    m_firstSamples->stop();
    m_endCheck->stop();
    m_publish->stop();
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        std::exchange(m_sink, nullptr)->deleteLater();
    }
    if (m_source) std::exchange(m_source, nullptr)->deleteLater();
    m_samples.reset();
}

qint64 AudioFeed::heardFrame(quint64 generation) const {
    const std::lock_guard lock(m_heardLock);
    return m_heard.generation == generation ? m_heard.frame : 0;
}

// The stream starts to play once it holds as much as the source had when
// the stream was made: a source that has something, or is done.
void AudioFeed::startWhenReady() {
    const SpokenSamples& samples = *m_samples;
    const auto ready = std::size_t(firstSamplesMs) * Synth::sampleRate / 1000;
    if (samples.size() < ready && !samples.finished()) {
        m_firstSamples->start();
        return;
    }
    m_firstSamples->stop();
    if (samples.empty()) return finish();
    openSink();
}

void AudioFeed::openSink() {
    QAudioFormat format;
    format.setSampleRate(Synth::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    // No parent: a sink let go is deleted by the event loop, never among
    // the feed's children.
    m_sink = new QAudioSink(m_device, format);
    // Queued: the backend may report from its own thread; a report of a sink
    // let go meanwhile is dropped.
    connect(
        m_sink, &QAudioSink::stateChanged, this,
        [this, generation = m_generation] {
            if (generation == m_generation) sinkStateChanged();
        },
        Qt::QueuedConnection);
    m_sink->start(m_source);
    if (m_sink->state() == QAudio::StoppedState) return fail(noServer);
    m_drained = false;
    m_tail = false;
    m_lastPlayhead = -1;
    m_sinceProgress.start();
    m_endCheck->start(recheckMs);
    m_publish->start();
}

qint64 AudioFeed::currentPlayhead() const {
    // processedUSecs already discounts the server's latency, but it runs on
    // the wall clock and can move ahead of the server before playback has
    // really begun; what the server has taken (pulled minus what still waits
    // in the stream) bounds it.
    const qint64 buffered = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree()) / bytesPerFrame;
    const qint64 taken = std::max<qint64>(0, m_source->taken() - buffered);
    const qint64 played = framesForUSecs(m_sink->processedUSecs());
    return std::clamp<qint64>(std::min(played, taken), 0, m_source->taken());
}

void AudioFeed::publish() {
    const Heard heard{m_generation, currentPlayhead()};
    const std::lock_guard lock(m_heardLock);
    m_heard = heard;
}

void AudioFeed::sinkStateChanged() {
    if (!m_sink) return;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::IdleState && m_sink->error() == QAudio::NoError && m_source->atEnd()) {
        // The server has all of the stream: what the playhead has not yet
        // reached is in the device, heard within its latency.
        const qint64 left = m_source->taken() - currentPlayhead();
        m_drained = true;
        m_endCheck->start(std::clamp<int>(int(left * 1000 / Synth::sampleRate) + 1, 0, drainedMs));
    } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        fail(serverGone);
    }
}

// The end of playback is whichever comes first: the sink's report that it
// has drained, or the playhead at the last sample of a finished rendering.
// A playhead that stands still with samples to play ends it too, and says
// that nothing is heard.
void AudioFeed::checkEnd() {
    if (!m_sink) return;
    const SpokenSamples& samples = *m_samples;
    const qint64 playhead = currentPlayhead();
    const qint64 left = qint64(samples.size()) - playhead;
    if (samples.finished() && (left <= 0 || m_drained)) {
        // The playhead is the sink's estimate; the stream is kept a moment
        // longer, for closing it drops what the server has not yet played.
        if (m_tail) return finish();
        m_tail = true;
        m_endCheck->start(tailMs);
        return;
    }
    const bool moved = playhead != m_lastPlayhead;
    // A sink that has taken all there is waits for the rendering, not stuck.
    const bool waits = m_source->taken() == qint64(samples.size());
    if (moved || waits) {
        m_lastPlayhead = playhead;
        m_sinceProgress.restart();
    } else if (m_sinceProgress.elapsed() > (m_lastPlayhead > 0 ? stallMs : startMs)) {
        return fail(noData);
    }
    const int due = samples.finished() ? int(left * 1000 / Synth::sampleRate) + 1 : recheckMs;
    m_endCheck->start(std::clamp<int>(due, 1, recheckMs));
}

void AudioFeed::finish() {
    stop();  // releases the stream so the device may idle
    emit ended(m_generation);
}

// The rendering goes on without a listener, so its waveform is whole.
void AudioFeed::fail(const QString& reason) {
    m_samples->unpace();
    stop();
    emit unheard(m_generation, reason);
}
