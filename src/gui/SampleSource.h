#pragma once
// The audio device's view of a SPEAK: a sequential QIODevice that hands the
// sink the samples rendered so far, as 32-bit floats, and tells the speech
// service's worker how far the sink has taken them. When the sink has taken
// all there is before the rendering is done, it stops asking (an underrun,
// in Qt's terms); the source then watches for the next samples and says so
// with readyRead, which starts the sink again.
#include <QIODevice>
#include <QTimer>
#include <memory>

#include "SpokenSamples.h"

class SampleSource : public QIODevice {
    Q_OBJECT

public:
    explicit SampleSource(std::shared_ptr<SpokenSamples> samples, QObject* parent = nullptr);

    // Samples handed to the sink so far.
    qint64 taken() const { return m_taken; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    void watch();

    std::shared_ptr<SpokenSamples> m_samples;
    qint64 m_taken = 0;
    QTimer m_watch;  // runs while the sink waits for samples not yet rendered
};
