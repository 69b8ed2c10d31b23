/*
 * Turns 16-bit samples into the bytes of a WAV or headerless stream. The constructor writes a
 * header without a length, write() appends samples and counts them, and finish() rewrites the
 * header with that count where the target can be patched, then commits. Errors stay in the
 * OutputFile, and failure() puts them into words.
 */
#include "AudioFileSink.h"

#include <bit>
#include <cerrno>
#include <vector>

#include "PrintablePath.h"
#include "WavWriter.h"

namespace vantrel {

namespace {

std::string targetOf(const std::string& path) { return path == "-" ? "/dev/stdout" : path; }

}  // namespace

AudioFileSink::AudioFileSink(const std::string& path, Format format)
    : m_path(path),
      m_standardOutput(path == "-" || OutputFile::namesStandardOutput(path)),
      m_file(targetOf(path)),
      m_format(format) {
    if (m_format == Format::wav) {
        const auto header = WavWriter::header(std::nullopt);
        m_file.write(header.data(), header.size());
    }
}

bool AudioFileSink::write(std::span<const std::int16_t> samples) {
    m_samples += samples.size();
    if constexpr (std::endian::native == std::endian::little) return m_file.write(samples.data(), samples.size_bytes());
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size_bytes());
    for (const std::int16_t s : samples) {
        // Low byte first: -2 is 0xFFFE and goes out as FE, then FF.
        bytes.push_back(std::uint8_t(s));
        bytes.push_back(std::uint8_t(std::uint16_t(s) >> 8));
    }
    return m_file.write(bytes.data(), bytes.size());
}

bool AudioFileSink::finish() {
    if (m_format == Format::wav && m_file.seekable()) {
        // This header must be as long as the constructor's, or it would overwrite the first
        // samples.
        const auto header = WavWriter::header(m_samples);
        m_file.writeAt(0, header.data(), header.size());
    }
    return m_file.commit();
}

std::string AudioFileSink::failure() const {
    // A reader that went away ends the run quietly.
    if (!m_file.error() || m_file.error() == EPIPE) return {};
    if (m_standardOutput) return "cannot write to standard output: " + m_file.errorText();
    return printablePath(m_path) + ": " + m_file.errorText();
}

}  // namespace vantrel
