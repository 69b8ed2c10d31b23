#pragma once
// One piece of audio for Speech Dispatcher to play (audio_output_method
// "server"): the 705 reply with the sample format in its leading lines, then
// the 16-bit little-endian samples on one line. A byte LF or 0x7D in the
// samples is sent as 0x7D followed by the byte with its bit 5 inverted (HDLC
// escaping), so that no LF ends the line early.
#include <cstdint>
#include <span>
#include <string>

namespace Speechd {

// Appends the frame to out.
void appendAudioFrame(std::string& out, std::span<const std::int16_t> samples, int sampleRate);

}  // namespace Speechd
