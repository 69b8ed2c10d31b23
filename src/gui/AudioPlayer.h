#pragma once
// Plays one rendered buffer at a time through the default audio output
// (QAudioSink on PulseAudio) and reports the sample being heard. The buffer
// is shared, not copied: the device reads it in place.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <optional>
#include <vector>

#include "SampleSource.h"

class QAudioSink;

class AudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    void play(SharedSamples samples);
    void play(std::vector<float> samples);
    void stop();

    bool isPlaying() const { return m_isPlaying; }
    // Index into the playing buffer of the sample being heard, or nothing.
    std::optional<qint64> playheadFrame() const;

signals:
    void isPlayingChanged(bool playing);

private:
    void setPlaying(bool playing);
    bool ensureSink();
    void sinkStateChanged();
    void checkEnd();
    void finish();

    bool m_isPlaying = false;
    quint64 m_generation = 0;
    QAudioSink* m_sink = nullptr;
    SampleSource* m_source = nullptr;  // owned; the buffer being played
    // Looks for the end of playback when the last sample is due, and again
    // until it comes: the sink's own report of it may never arrive.
    QTimer m_endCheck;
    bool m_drained = false;  // the sink has played out the whole stream
    qint64 m_lastPlayhead = -1;
    QElapsedTimer m_sinceProgress;  // since the playhead last moved
};
