#pragma once
// A read-only QIODevice over a rendered buffer that others share: the audio
// device reads the samples where they lie, as 32-bit floats, and nobody
// copies them. Holding the buffer keeps it alive while it plays.
#include <QIODevice>
#include <memory>
#include <vector>

using SharedSamples = std::shared_ptr<const std::vector<float>>;

class SampleSource : public QIODevice {
    Q_OBJECT

public:
    explicit SampleSource(SharedSamples samples, QObject* parent = nullptr);

    qint64 frames() const { return qint64(m_samples->size()); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return frames() * qint64(sizeof(float)); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    SharedSamples m_samples;
};
