#pragma once
// Samples into a WAV file (or headerless 16-bit little-endian samples),
// through OutputFile: a file appears only once it is complete, and a failed
// run leaves the old one. "-" is standard output. Where the file can be
// patched (a regular file, written as a temporary) the WAV sizes are the
// real ones; a pipe or standard output, which is never seeked, gets
// 0xFFFFFFFF, the sizes of a stream whose length is not known in advance.
#include <cstdint>
#include <string>

#include "OutputFile.h"
#include "SampleSink.h"

namespace vantrel {

class AudioFileSink : public SampleSink {
public:
    enum class Format { wav, raw };

    // Opens the target; a failure shows in failure() at once.
    AudioFileSink(const std::string& path, Format format);

    bool write(std::span<const std::int16_t> samples) override;
    bool finish() override;
    std::string failure() const override;
    bool failed() const { return m_file.error() != 0; }
    // True for a file written whole before it appears (a regular file, or a
    // new one), false for a stream: a pipe, a FIFO, a terminal, standard output.
    bool seekable() const { return m_file.seekable(); }

private:
    std::string m_path;
    bool m_standardOutput;
    OutputFile m_file;
    Format m_format;
    std::uint64_t m_samples = 0;
};

}  // namespace vantrel
