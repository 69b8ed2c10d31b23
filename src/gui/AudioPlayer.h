#pragma once
// Plays one rendered buffer at a time through the default audio output
// (QAudioSink on PulseAudio) and reports the sample being heard.
#include <QObject>
#include <optional>
#include <vector>

class QAudioSink;
class QBuffer;

class AudioPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    void play(const std::vector<float>& samples);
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
    void finishWhenHeard(quint64 token);

    bool m_isPlaying = false;
    quint64 m_generation = 0;
    qint64 m_frames = 0;  // length of the buffer being played
    QAudioSink* m_sink = nullptr;
    QBuffer* m_source = nullptr;
};
