#include "WavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t sampleRate = 44100;
constexpr std::size_t headerSize = 44;

void putU32(std::uint8_t*& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) *out++ = std::uint8_t(v >> (8 * k));
}

void putU16(std::uint8_t*& out, std::uint16_t v) {
    *out++ = std::uint8_t(v);
    *out++ = std::uint8_t(v >> 8);
}

void putTag(std::uint8_t*& out, const char (&tag)[5]) {
    std::memcpy(out, tag, 4);
    out += 4;
}

WavWriter::Result failure(int err) { return {false, std::strerror(err)}; }

// Writes all bytes, continuing after short writes (the kernel caps one call).
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += done;
        size -= std::size_t(done);
    }
    return true;
}

}  // namespace

namespace WavWriter {

std::int16_t toPcm16(float x) {
    if (x >= 1.0f || std::isnan(x)) return 32767;
    if (x < -1.0f) return -32768;
    // Single-precision product, truncated toward zero; the scale differs by sign.
    const float scaled = x >= 0.0f ? x * 32767.0f : x * 32768.0f;
    return std::int16_t(scaled);
}

std::vector<std::uint8_t> encode(const std::vector<float>& samples) {
    if (samples.size() > maxSamples) return {};
    const auto dataBytes = std::uint32_t(2 * samples.size());
    std::vector<std::uint8_t> bytes(headerSize + dataBytes);
    std::uint8_t* out = bytes.data();
    putTag(out, "RIFF");
    putU32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, 1);  // integer PCM
    putU16(out, 1);  // mono
    putU32(out, sampleRate);
    putU32(out, sampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    putTag(out, "data");
    putU32(out, dataBytes);
    for (const float x : samples) putU16(out, std::uint16_t(toPcm16(x)));
    return bytes;
}

Result write(const std::vector<float>& samples, const std::string& path) {
    if (samples.size() > maxSamples) return {false, "too many samples for a WAV file"};
    const auto bytes = encode(samples);

    // Remember whether the file is ours, so a failed write never leaves a
    // partial file where there was none.
    bool created = true;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd < 0) return failure(errno);

    const bool written = writeAll(fd, bytes.data(), bytes.size());
    int err = written ? 0 : errno;
    if (::close(fd) != 0 && written) err = errno;
    if (err == 0) return {};
    if (created) ::unlink(path.c_str());
    return failure(err);
}

}  // namespace WavWriter
