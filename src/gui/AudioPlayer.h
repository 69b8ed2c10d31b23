#pragma once
// Plays one SPEAK at a time through the default audio output (QAudioSink on
// PulseAudio, pulling from a SampleSource) while it is still being rendered,
// and reports the sample being heard. Each playback has a sink and a stream
// of its own, made when its first samples are there and let go at its end:
// nothing of one playback's stream can hold up the next.
//
// The stream is fed on a thread of its own (AudioFeed), so that nothing the
// window's thread does can starve it; the player is used on the window's
// thread, and the feed's reports reach it there.
//
// When the utterance cannot be heard (no sound server, a stream that takes
// no data, a server that goes away) the player says why with unheard() and
// lets the rendering run on unpaced, so the whole waveform is still shown.
#include <QObject>
#include <QThread>
#include <memory>
#include <optional>
#include <vector>

#include "SpokenSamples.h"

class AudioFeed;

class AudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    // Plays samples as they come, from their first; whatever played stops.
    void play(std::shared_ptr<SpokenSamples> samples);
    void play(std::vector<float> samples);
    // Returns once the stream is closed.
    void stop();

    bool isPlaying() const { return m_isPlaying; }
    // Index of the sample being heard, or nothing.
    std::optional<qint64> playheadFrame() const;

signals:
    void isPlayingChanged(bool playing);
    // The playback that was asked for cannot be heard, and why.
    void unheard(const QString& reason);

private:
    void feedEnded(quint64 generation);
    void feedUnheard(quint64 generation, const QString& reason);
    void setPlaying(bool playing);

    bool m_isPlaying = false;
    quint64 m_generation = 0;     // the playback asked for last; the feed's reports of others are dropped
    QThread m_thread;             // the feed's
    AudioFeed* m_feed = nullptr;  // lives in m_thread, which deletes it at its end
};
