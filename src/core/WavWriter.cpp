#include "WavWriter.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "OutputFile.h"
#include "SampleBuffer.h"
#include "SampleRate.h"

namespace vantrel {

namespace {

constexpr std::uint32_t sampleRate = Audio::sampleRate;
using WavWriter::headerSize;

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

// The 44-byte header for `samples` samples, or for a stream of unknown length.
void putHeader(std::uint8_t*& out, std::optional<std::uint64_t> samples) {
    const bool known = samples && *samples <= WavWriter::maxSamples;
    const auto dataBytes = known ? std::uint32_t(2 * *samples) : 0xFFFFFFFFu;
    putTag(out, "RIFF");
    putU32(out, known ? 36 + dataBytes : 0xFFFFFFFFu);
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
}

void putSamples(std::uint8_t*& out, const float* samples, std::size_t count) {
    std::uint8_t* next = out;  // a local the byte stores cannot alias
    for (std::size_t k = 0; k < count; ++k) putU16(next, std::uint16_t(WavWriter::toPcm16(samples[k])));
    out = next;
}

void encodeInto(std::uint8_t* out, const std::vector<float>& samples) {
    putHeader(out, samples.size());
    putSamples(out, samples.data(), samples.size());
}

}  // namespace

namespace WavWriter {

std::array<std::uint8_t, headerSize> header(std::optional<std::uint64_t> samples) {
    std::array<std::uint8_t, headerSize> bytes{};
    std::uint8_t* out = bytes.data();
    putHeader(out, samples);
    return bytes;
}

std::vector<std::uint8_t> encode(const std::vector<float>& samples) {
    if (samples.size() > maxSamples) return {};
    std::vector<std::uint8_t> bytes(headerSize + 2 * samples.size());
    encodeInto(bytes.data(), samples);
    return bytes;
}

Result write(const std::vector<float>& samples, const std::string& path) {
    if (samples.size() > maxSamples) return {false, "too many samples for a WAV file"};

    // The whole file is encoded first and written in one go. Its memory is
    // not zeroed first and comes in large pages: for a long render the page
    // faults, not the conversion, are the cost.
    const std::size_t size = headerSize + 2 * samples.size();
    const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
    adviseHugePages(bytes.get(), size);
    encodeInto(bytes.get(), samples);

    OutputFile file(path);
    file.write(bytes.get(), size);
    if (!file.commit()) return {false, file.errorText(), file.error()};
    return {};
}

}  // namespace WavWriter

}  // namespace vantrel
