#pragma once
// 16-bit mono 44.1 kHz PCM WAV files with the canonical 44-byte header.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

namespace WavWriter {

struct Result {
    bool ok = true;
    std::string error;    // printable description when !ok
    int systemError = 0;  // the errno value behind it, when the system refused
};

// Largest sample count whose sizes fit the format's 32-bit fields.
constexpr std::uint64_t maxSamples = (0xFFFFFFFFull - 36) / 2;

constexpr std::size_t headerSize = 44;
// The header of a file of samples samples; without a count (a stream whose
// length is not known in advance, or one too long for the format), RIFF and
// data sizes are 0xFFFFFFFF, as streaming readers expect.
std::array<std::uint8_t, headerSize> header(std::optional<std::uint64_t> samples);

// A sample as 16-bit PCM: a single-precision product truncated toward zero,
// the scale differing by sign; 1 and above (and NaN) give 32767, below -1
// -32768. Written without branches, so that loops over samples vectorise.
inline std::int16_t toPcm16(float x) {
    float scaled = x * (x >= 0.0f ? 32767.0f : 32768.0f);
    scaled = scaled < 32767.0f ? scaled : 32767.0f;  // NaN too
    scaled = scaled < -32768.0f ? -32768.0f : scaled;
    return std::int16_t(scaled);
}
// The whole file as bytes; empty when the samples do not fit the format.
std::vector<std::uint8_t> encode(const std::vector<float>& samples);
// Writes the file at path (bytes, used as given) through OutputFile: an
// existing file keeps its content unless the whole new one is in place.
Result write(const std::vector<float>& samples, const std::string& path);

}  // namespace WavWriter

}  // namespace vantrel
