#pragma once
// The half of the player that feeds the sound server, on a thread of its own
// (AudioPlayer owns it). Qt's PulseAudio sink refills its stream from a timer
// of the thread it lives in, and the stream holds only ~145 ms: on the
// window's thread a long paint or layout ran it dry. Here nothing else runs.
//
// One playback at a time: a QAudioSink pulling from a SampleSource, made
// when the first samples are there and let go at the end, and the checks
// that watch its stream start, stall and drain. The sample being heard is
// published for any thread to read; the end, or why nothing is heard, is
// reported with the playback's generation, so that the player can drop the
// reports of a playback it has already let go.
#include <QAudioDevice>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>

#include "SpokenSamples.h"

class QAudioSink;
class QTimer;
class SampleSource;

class AudioFeed : public QObject {
    Q_OBJECT

public:
    explicit AudioFeed(QObject* parent = nullptr);

    // On the feed's thread. Plays samples on device from their first; the
    // player stops one playback before it plays the next.
    void play(quint64 generation, std::shared_ptr<SpokenSamples> samples, const QAudioDevice& device);
    // On the feed's thread. Closes the stream at once, and reports nothing.
    void stop();

    // Any thread: the sample of playback generation being heard, as this
    // thread last saw it; 0 before its stream has played.
    qint64 heardFrame(quint64 generation) const;

    // Also the player's, when the sound server has no output at all.
    static const QString noServer;

signals:
    // The playback has been heard to its end and its stream is closed.
    void ended(quint64 generation);
    // The playback cannot be heard, and why; its stream is closed, and its
    // rendering goes on unpaced.
    void unheard(quint64 generation, const QString& reason);

private:
    void startWhenReady();
    void openSink();
    qint64 currentPlayhead() const;
    void publish();
    void sinkStateChanged();
    void checkEnd();
    void finish();
    void fail(const QString& reason);

    quint64 m_generation = 0;  // the playback's, as the player counts them
    QAudioDevice m_device;
    std::shared_ptr<SpokenSamples> m_samples;  // this playback's
    QAudioSink* m_sink = nullptr;              // owned, without a parent; this playback's, or none
    SampleSource* m_source = nullptr;          // owned, without a parent; the samples being played
    // Children, so that they move to the feed's thread with it.
    QTimer* m_firstSamples = nullptr;  // waits for the first samples to play
    // Looks for the end of playback when the last sample is due, and again
    // until it comes: the sink's own report of it may never arrive.
    QTimer* m_endCheck = nullptr;
    QTimer* m_publish = nullptr;  // runs while the stream is open
    bool m_drained = false;       // the sink has played out the whole stream
    bool m_tail = false;          // the end is reached; the stream is let go soon
    qint64 m_lastPlayhead = -1;
    QElapsedTimer m_sinceProgress;  // since the playhead last moved

    // The playhead as last published, read by the window's thread.
    struct Heard {
        quint64 generation = 0;
        qint64 frame = 0;
    };
    mutable std::mutex m_heardLock;
    Heard m_heard;
};
