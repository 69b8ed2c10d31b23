#pragma once
// Plays one SPEAK at a time through the default audio output (QAudioSink on
// PulseAudio, pulling from a SampleSource) while it is still being rendered,
// and reports the sample being heard. Each playback has a sink and a stream
// of its own, made when its first samples are there and let go at its end:
// nothing of one playback's stream can hold up the next.
//
// When the utterance cannot be heard (no sound server, a stream that takes
// no data, a server that goes away) the player says why with unheard() and
// lets the rendering run on unpaced, so the whole waveform is still shown.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

#include "SpokenSamples.h"

class QAudioSink;
class SampleSource;

class AudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    // Plays samples as they come, from their first; whatever played stops.
    void play(std::shared_ptr<SpokenSamples> samples);
    void play(std::vector<float> samples);
    void stop();

    bool isPlaying() const { return m_isPlaying; }
    // Index of the sample being heard, or nothing.
    std::optional<qint64> playheadFrame() const;

    // Rendered samples wait this long at most before the sink starts: the
    // stream starts playing once it holds what it had when it was made.
    static constexpr int firstSamplesMs = 100;

signals:
    void isPlayingChanged(bool playing);
    // The playback that was asked for cannot be heard, and why.
    void unheard(const QString& reason);

private:
    void setPlaying(bool playing);
    void startWhenReady();
    void openSink();
    void closeSink();
    void sinkStateChanged();
    void checkEnd();
    void finish();
    void fail(const QString& reason);

    bool m_isPlaying = false;
    quint64 m_generation = 0;
    QAudioDevice m_device;
    std::shared_ptr<SpokenSamples> m_samples;  // this playback's
    QAudioSink* m_sink = nullptr;              // owned, without a parent; this playback's, or none
    SampleSource* m_source = nullptr;          // owned, without a parent; the samples being played
    QTimer m_firstSamples;                     // waits for the first samples to play
    // Looks for the end of playback when the last sample is due, and again
    // until it comes: the sink's own report of it may never arrive.
    QTimer m_endCheck;
    bool m_drained = false;  // the sink has played out the whole stream
    bool m_tail = false;     // the end is reached; the stream is let go soon
    qint64 m_lastPlayhead = -1;
    QElapsedTimer m_sinceProgress;  // since the playhead last moved
};
