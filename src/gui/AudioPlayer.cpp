#include "AudioPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <utility>

#include "AudioFeed.h"

namespace {

// The engine that Qt's PulseAudio sinks share is made by the first sink to
// start, on that sink's thread, and it reports a lost server through that
// thread's event loop; a feed's thread ends with its player. A sink started
// here without a format opens no stream, but makes the engine on this
// thread, which outlives every player.
void makeSinkEngineHere(const QAudioDevice& device) {
    static bool made = false;
    if (std::exchange(made, true)) return;
    auto* sink = new QAudioSink(device, QAudioFormat());
    sink->start();
    sink->deleteLater();  // its destructor runs the event loop
}

// Qt's PulseAudio backend reports an unreachable sound server with warnings
// of its own. Running without sound is a normal condition for this player,
// so they are kept off the terminal while the backend is asked for a device.
QAudioDevice quietDefaultOutput() {
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isNull()) makeSinkEngineHere(device);
    qInstallMessageHandler(previous);
    return device;
}

}  // namespace

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent), m_feed(new AudioFeed) {
    m_thread.setObjectName(QStringLiteral("audio"));
    m_feed->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_feed, &QObject::deleteLater);
    connect(m_feed, &AudioFeed::ended, this, &AudioPlayer::feedEnded, Qt::QueuedConnection);
    connect(m_feed, &AudioFeed::unheard, this, &AudioPlayer::feedUnheard, Qt::QueuedConnection);
    m_thread.start();
}

// The feed closes its stream before its thread ends; the thread then
// deletes the sink the feed let go, and the feed.
AudioPlayer::~AudioPlayer() {
    QMetaObject::invokeMethod(m_feed, &AudioFeed::stop, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void AudioPlayer::play(std::vector<float> samples) { play(SpokenSamples::finishedWith(samples)); }

// The device is looked up here, on the window's thread, where Qt's
// PulseAudio backend is made: never on a feed's thread, which ends with its
// player.
void AudioPlayer::play(std::shared_ptr<SpokenSamples> samples) {
    stop();
    const QAudioDevice device = quietDefaultOutput();
    if (device.isNull()) {
        samples->unpace();
        emit unheard(AudioFeed::noServer);
        return;
    }
    // Handed over before anyone hears of it: a stop() from a listener of
    // isPlayingChanged comes after it.
    QMetaObject::invokeMethod(
        m_feed,
        [feed = m_feed, generation = m_generation, samples = std::move(samples), device] {
            feed->play(generation, samples, device);
        },
        Qt::QueuedConnection);
    setPlaying(true);
}

// The feed's thread never waits for this one, so waiting for it here
// cannot deadlock; STOP silences at once. Without a playback the feed has
// nothing to close: it closes its stream before it reports the end.
void AudioPlayer::stop() {
    ++m_generation;
    if (!m_isPlaying) return;
    QMetaObject::invokeMethod(m_feed, &AudioFeed::stop, Qt::BlockingQueuedConnection);
    setPlaying(false);
}

std::optional<qint64> AudioPlayer::playheadFrame() const {
    if (!m_isPlaying) return std::nullopt;
    return m_feed->heardFrame(m_generation);
}

void AudioPlayer::feedEnded(quint64 generation) {
    if (generation == m_generation) setPlaying(false);
}

void AudioPlayer::feedUnheard(quint64 generation, const QString& reason) {
    if (generation != m_generation) return;
    setPlaying(false);
    emit unheard(reason);
}

void AudioPlayer::setPlaying(bool playing) {
    if (m_isPlaying == playing) return;
    m_isPlaying = playing;
    emit isPlayingChanged(playing);
}
