#include "SampleSource.h"

#include <algorithm>

namespace {

constexpr qint64 bytesPerSample = sizeof(float);
// Far below a period of the sink's feed.
constexpr int watchMs = 5;

}  // namespace

SampleSource::SampleSource(std::shared_ptr<SpokenSamples> samples, QObject* parent)
    : QIODevice(parent), m_samples(std::move(samples)) {
    // Unbuffered: what the sink reads is what it takes, not what a buffer
    // of QIODevice's read ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_watch.setInterval(watchMs);
    connect(&m_watch, &QTimer::timeout, this, &SampleSource::watch);
}

qint64 SampleSource::bytesAvailable() const {
    return (qint64(m_samples->size()) - m_taken) * bytesPerSample + QIODevice::bytesAvailable();
}

bool SampleSource::atEnd() const { return m_samples->finished() && m_taken == qint64(m_samples->size()); }

qint64 SampleSource::readData(char* data, qint64 maxSize) {
    const auto count = qint64(
        m_samples->copy(std::size_t(m_taken), reinterpret_cast<float*>(data), std::size_t(maxSize / bytesPerSample)));
    m_taken += count;
    m_samples->setTaken(std::size_t(m_taken));
    if (count == 0 && !m_samples->finished()) m_watch.start();
    return count * bytesPerSample;
}

qint64 SampleSource::writeData(const char*, qint64) { return -1; }

void SampleSource::watch() {
    if (qint64(m_samples->size()) == m_taken && !m_samples->finished()) return;
    m_watch.stop();
    emit readyRead();
}
