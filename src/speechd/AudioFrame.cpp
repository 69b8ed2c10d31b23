/*
 * Builds one audio reply in the caller's string: the format lines as text, then each sample as two
 * bytes, low byte first, each escaped if needed.
 */
#include "AudioFrame.h"

namespace Speechd {

namespace {

constexpr char escape = 0x7D;
constexpr char flip = 0x20;

void appendEscaped(std::string& out, char byte) {
    if (byte == '\n' || byte == escape) {
        out += escape;
        out += char(byte ^ flip);
    } else {
        out += byte;
    }
}

}  // namespace

void appendAudioFrame(std::string& out, std::span<const std::int16_t> samples, int sampleRate) {
    out += "705-bits=16\n705-num_channels=1\n705-sample_rate=";
    out += std::to_string(sampleRate);
    out += "\n705-num_samples=";
    out += std::to_string(samples.size());
    out += "\n705-big_endian=0\n705-AUDIO";
    out += '\0';
    for (const std::int16_t sample : samples) {
        // The sample 10 is 0x000A: its low byte goes out as 0x7D 0x2A, its high byte as 0x00.
        const auto bits = std::uint16_t(sample);
        appendEscaped(out, char(bits & 0xFF));
        appendEscaped(out, char(bits >> 8));
    }
    out += "\n705 AUDIO\n";
}

}  // namespace Speechd
