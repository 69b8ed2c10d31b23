#include "SampleSource.h"

#include <algorithm>
#include <cstring>

SampleSource::SampleSource(SharedSamples samples, QObject* parent)
    : QIODevice(parent), m_samples(samples ? std::move(samples) : std::make_shared<const std::vector<float>>()) {
    open(QIODevice::ReadOnly);
}

qint64 SampleSource::readData(char* data, qint64 maxSize) {
    const qint64 count = std::clamp<qint64>(size() - pos(), 0, maxSize);
    if (count > 0)
        std::memcpy(data, reinterpret_cast<const char*>(m_samples->data()) + pos(), std::size_t(count));
    return count;
}

qint64 SampleSource::writeData(const char*, qint64) { return -1; }
