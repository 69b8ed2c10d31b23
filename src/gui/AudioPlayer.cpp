#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "Synth.h"

namespace {

constexpr qint64 bytesPerFrame = sizeof(float);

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

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent), m_source(new QBuffer(this)) {}

AudioPlayer::~AudioPlayer() {
    // The sink's destructor runs the event loop once; nothing it delivers
    // may reach this half-destroyed player.
    ++m_generation;
    m_isPlaying = false;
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

void AudioPlayer::play(const std::vector<float>& samples) {
    ++m_generation;
    if (m_sink && m_sink->state() != QAudio::StoppedState) m_sink->stop();
    setPlaying(false);

    if (!ensureSink()) return;

    m_source->close();
    m_source->setData(reinterpret_cast<const char*>(samples.data()),
                      qsizetype(samples.size()) * bytesPerFrame);
    m_source->open(QIODevice::ReadOnly);
    m_frames = qint64(samples.size());

    ++m_generation;
    m_sink->start(m_source);
    if (m_sink->state() == QAudio::StoppedState) return;  // no server or no stream
    setPlaying(true);
}

void AudioPlayer::stop() {
    ++m_generation;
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
    return std::clamp<qint64>(std::min(played, taken), 0, m_frames);
}

void AudioPlayer::sinkStateChanged() {
    if (!m_isPlaying) return;
    const QAudio::State state = m_sink->state();
    if (state == QAudio::IdleState && m_source->atEnd()) {
        // Every sample is with the server now; the last ones still have to
        // be heard.
        finishWhenHeard(m_generation);
    } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
        ++m_generation;  // the server went away mid-playback
        setPlaying(false);
    }
}

void AudioPlayer::finishWhenHeard(quint64 token) {
    if (token != m_generation || !m_isPlaying) return;
    const qint64 left = m_frames - playheadFrame().value_or(m_frames);
    if (left <= 0) {
        m_sink->stop();  // releases the stream so the device may idle
        setPlaying(false);
        return;
    }
    const int waitMs = int(left * 1000 / Synth::sampleRate) + 1;
    QTimer::singleShot(waitMs, this, [this, token] { finishWhenHeard(token); });
}

void AudioPlayer::setPlaying(bool playing) {
    if (m_isPlaying == playing) return;
    m_isPlaying = playing;
    emit isPlayingChanged(playing);
}
