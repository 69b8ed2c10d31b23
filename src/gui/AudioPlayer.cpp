#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <utility>

#include "Synth.h"

namespace {

constexpr qint64 bytesPerFrame = sizeof(float);
// A sound server may start a new stream this late (an idle PulseAudio null
// sink has rendered up to two seconds ahead) and report its clock this
// coarsely; a playhead that has not moved for longer has stopped for good.
constexpr qint64 stallMs = 3000;
constexpr int recheckMs = 250;
// A drained stream has handed its last samples to the device, which may
// still be playing them for as long as its latency; after this long they
// have been heard whatever the playhead says.
constexpr int drainedMs = 1000;

qint64 framesForUSecs(qint64 usecs) { return usecs * Synth::sampleRate / 1'000'000; }

// Qt's PulseAudio backend reports an unreachable sound server with warnings
// of its own. Running without sound is a normal condition for this player,
// so they are kept off the terminal while the backend is asked for a device.
QAudioDevice quietDefaultOutput() {
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previous);
    return device;
}

}  // namespace

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent) {
    m_endCheck.setSingleShot(true);
    connect(&m_endCheck, &QTimer::timeout, this, &AudioPlayer::checkEnd);
}

AudioPlayer::~AudioPlayer() {
    // The sink's destructor runs the event loop once; nothing it delivers
    // may reach this half-destroyed player.
    ++m_generation;
    m_isPlaying = false;
    m_endCheck.stop();
    // Stopped first: the PulseAudio sink's destructor closes its stream
    // without leaving the playing state, and a feed it had queued for
    // itself would then write to a stream that is gone (an abort in libpulse).
    if (m_sink) m_sink->stop();
    delete std::exchange(m_sink, nullptr);
}

bool AudioPlayer::ensureSink() {
    if (m_sink) return true;
    const QAudioDevice device = quietDefaultOutput();
    if (device.isNull()) return false;

    QAudioFormat format;
    format.setSampleRate(Synth::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Float);
    m_sink = new QAudioSink(device, format, this);
    // Queued: the backend may report from its own thread.
    connect(m_sink, &QAudioSink::stateChanged, this, &AudioPlayer::sinkStateChanged,
            Qt::QueuedConnection);
    return true;
}

void AudioPlayer::play(std::vector<float> samples) {
    play(std::make_shared<const std::vector<float>>(std::move(samples)));
}

void AudioPlayer::play(SharedSamples samples) {
    ++m_generation;
    m_endCheck.stop();
    if (m_sink && m_sink->state() != QAudio::StoppedState) m_sink->stop();
    setPlaying(false);

    if (!ensureSink()) return;

    // The sink has let go of the previous source; the new one reads the
    // shared buffer where it lies.
    delete std::exchange(m_source, new SampleSource(std::move(samples), this));

    ++m_generation;
    m_sink->start(m_source);
    if (m_sink->state() == QAudio::StoppedState) return;  // no server or no stream
    setPlaying(true);
    m_drained = false;
    m_lastPlayhead = -1;
    m_sinceProgress.start();
    m_endCheck.start(int(m_source->frames() * 1000 / Synth::sampleRate) + 1);
}

void AudioPlayer::stop() {
    ++m_generation;
    m_endCheck.stop();
    if (m_sink && m_sink->state() != QAudio::StoppedState) m_sink->stop();
    setPlaying(false);
}

std::optional<qint64> AudioPlayer::playheadFrame() const {
    if (!m_isPlaying || !m_sink) return std::nullopt;
    // processedUSecs already discounts the server's latency, but it runs on
    // the wall clock and can move ahead of the server before playback has
    // really begun; what the server has taken (pulled minus what still waits
    // in the stream) bounds it.
    const qint64 buffered = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const qint64 taken = std::max<qint64>(0, m_source->pos() - buffered) / bytesPerFrame;
    const qint64 played = framesForUSecs(m_sink->processedUSecs());
    return std::clamp<qint64>(std::min(played, taken), 0, m_source->frames());
}

void AudioPlayer::sinkStateChanged() {
    if (!m_isPlaying) return;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::IdleState && m_sink->error() == QAudio::NoError && m_source->atEnd()) {
        // The server has drained the stream: what the playhead has not yet
        // reached is in the device, heard within its latency.
        const qint64 left = m_source->frames() - playheadFrame().value_or(0);
        m_drained = true;
        m_endCheck.start(std::clamp<int>(int(left * 1000 / Synth::sampleRate) + 1, 0, drainedMs));
    } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        ++m_generation;  // the server went away mid-playback
        m_endCheck.stop();
        setPlaying(false);
    }
}

// The end of playback is whichever comes first: the sink's report that it
// has drained, the playhead at the last sample, or a playhead that has
// stopped moving before it got there.
void AudioPlayer::checkEnd() {
    if (!m_isPlaying) return;
    const qint64 playhead = playheadFrame().value_or(0);
    const qint64 left = m_source->frames() - playhead;
    if (left <= 0 || m_drained) return finish();
    const bool moved = playhead != m_lastPlayhead;
    if (moved) {
        m_lastPlayhead = playhead;
        m_sinceProgress.restart();
    } else if (m_sinceProgress.elapsed() > stallMs) {
        return finish();
    }
    const int due = std::max<int>(recheckMs, int(left * 1000 / Synth::sampleRate) + 1);
    m_endCheck.start(moved ? due : std::min<int>(due, stallMs));
}

void AudioPlayer::finish() {
    ++m_generation;
    m_endCheck.stop();
    m_sink->stop();  // releases the stream so the device may idle
    setPlaying(false);
}

void AudioPlayer::setPlaying(bool playing) {
    if (m_isPlaying == playing) return;
    m_isPlaying = playing;
    emit isPlayingChanged(playing);
}
