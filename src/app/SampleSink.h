#pragma once
// Where --say and --say-file send what the engine renders: a file or
// standard output (AudioFileSink), or the sound server (Playback).
#include <cstdint>
#include <span>
#include <string>

namespace vantrel {

class SampleSink {
public:
    virtual ~SampleSink() = default;

    // Takes the next samples; false once anything has failed.
    virtual bool write(std::span<const std::int16_t> samples) = 0;
    // After the last samples: completes the file, or waits until the sound
    // server has played everything. False when that fails.
    virtual bool finish() = 0;
    // What failed, as a message line without "error: "; empty when the
    // failure needs no message (a reader that went away).
    virtual std::string failure() const = 0;
};

}  // namespace vantrel
