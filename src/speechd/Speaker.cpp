#include "Speaker.h"

#include <vantrel.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "AudioFrame.h"

namespace Speechd {

using Clock = std::chrono::steady_clock;

// One message on its way out: the lead-in still to drop, BEGIN once, frames
// paced against the clock from BEGIN on, marks between them.
class Speaker::Stream {
public:
    explicit Stream(Speaker& speaker) : m_speaker(speaker) {}

    // One chunk from the engine; false once the message has been interrupted.
    // BEGIN goes out with the first chunk, while its first sound is still
    // being rendered: the server reports it before it takes in the audio.
    bool take(const vantrel_chunk& chunk) {
        if (!begin()) return false;
        const std::span<const std::int16_t> samples(chunk.samples, chunk.sample_count);
        std::size_t cursor = m_audible ? 0 : firstAudible(samples);
        if (cursor < samples.size()) m_audible = true;
        for (std::size_t e = 0; e < chunk.event_count; ++e) {
            const vantrel_event& event = chunk.events[e];
            if (event.type != VANTREL_EVENT_MARK || !event.name) continue;
            // Where the mark falls in this chunk; one in the dropped lead-in comes first.
            const std::uint64_t at = event.sample > m_consumed ? event.sample - m_consumed : 0;
            const std::size_t split = std::max(cursor, std::size_t(std::min<std::uint64_t>(at, samples.size())));
            if (!sendFrame(samples.subspan(cursor, split - cursor)) || !sendMark(event.name)) return false;
            cursor = split;
        }
        m_consumed += samples.size();
        return sendFrame(samples.subspan(cursor));
    }

    bool begun() const { return m_begun; }
    // Whether a pause ended the stream at one of the server's marks.
    bool pausedAtMark() const { return m_pausedAtMark; }

private:
    bool begin() {
        if (m_begun) return true;
        if (!send("701 BEGIN\n")) return false;
        m_begun = true;
        m_start = Clock::now();
        return true;
    }

    static std::size_t firstAudible(std::span<const std::int16_t> samples) {
        for (std::size_t k = 0; k < samples.size(); ++k)
            if (std::abs(int(samples[k])) >= audibleLevel) return k;
        return samples.size();
    }

    bool send(std::string_view bytes) { return !m_speaker.stopping() && m_speaker.m_output.send(bytes); }

    bool sendMark(const char* name) {
        // Asked before the mark goes out: the server, which noted its pause
        // before sending it, then takes this mark as the place to pause at.
        const bool pauseHere =
            std::string_view(name).starts_with(serverMarkPrefix) && m_speaker.ending() == Ending::pause;
        std::string line = "700-";
        // A name must stay on its line.
        for (const char* c = name; *c; ++c) line += (*c == '\n' || *c == '\r') ? ' ' : *c;
        line += "\n700 INDEX MARK\n";
        if (!send(line)) return false;
        m_pausedAtMark = pauseHere;
        return !pauseHere;
    }

    bool sendFrame(std::span<const std::int16_t> samples) {
        if (samples.empty()) return true;
        // Not more than aheadSeconds of audio beyond what has played since BEGIN.
        const double due = double(m_sent + samples.size()) / VANTREL_SAMPLE_RATE - aheadSeconds;
        const auto when = m_start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(due));
        {
            std::unique_lock lock(m_speaker.m_mutex);
            m_speaker.m_wake.wait_until(lock, when, [&] { return m_speaker.m_ending == Ending::stop; });
        }
        m_frame.clear();
        appendAudioFrame(m_frame, samples, VANTREL_SAMPLE_RATE);
        m_sent += samples.size();
        return send(m_frame);
    }

    // The marks Speech Dispatcher puts into a text to resume it from.
    static constexpr std::string_view serverMarkPrefix = "__spd_";

    Speaker& m_speaker;
    bool m_begun = false;
    bool m_pausedAtMark = false;
    bool m_audible = false;
    std::uint64_t m_consumed = 0;  // samples taken from the engine
    std::uint64_t m_sent = 0;      // samples handed to the server
    Clock::time_point m_start;
    std::string m_frame;
};

Speaker::Speaker(Output& output) : m_output(output), m_engine(vantrel_new()) {
    if (!m_engine) return;
    vantrel_set_chunk_samples(m_engine, frameSamples);
    m_thread = std::thread([this] { run(); });
}

Speaker::~Speaker() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        if (m_busy && !m_ending) {
            m_ending = Ending::stop;
            vantrel_cancel(m_engine);
        }
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    vantrel_free(m_engine);
}

bool Speaker::busy() const {
    const std::lock_guard lock(m_mutex);
    return m_busy;
}

void Speaker::expect() {
    {
        const std::lock_guard lock(m_mutex);
        if (m_busy || !m_engine) return;
        m_expected = true;
    }
    m_wake.notify_all();
}

bool Speaker::speak(Message message) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_busy || !m_engine) return false;
        m_busy = true;
        m_ending.reset();
        m_next = std::move(message);
        m_arrived.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
    return true;
}

// Waking a sleeping thread takes tens of microseconds, more than the first
// chunk of a short message: a message announced is watched for, briefly.
void Speaker::watchForMessage() {
    constexpr auto longest = std::chrono::milliseconds(5);
    const auto until = Clock::now() + longest;
    while (!m_arrived.load(std::memory_order_acquire) && Clock::now() < until) std::this_thread::yield();
}

void Speaker::interrupt(Ending ending) {
    {
        // Cancelled under the lock, while the message is still the one being
        // spoken: a cancel arriving later could stop the next one. A pause
        // lets the engine go on to the next mark.
        const std::lock_guard lock(m_mutex);
        if (!m_busy || m_ending == Ending::stop || m_ending == ending) return;
        m_ending = ending;
        if (ending == Ending::stop) vantrel_cancel(m_engine);
    }
    m_wake.notify_all();
}

std::optional<Speaker::Ending> Speaker::ending() const {
    const std::lock_guard lock(m_mutex);
    return m_ending;
}

void Speaker::run() {
    // The engine's first text pays for its first use (tables, buffers, the
    // default voice's calibrated level for long messages): a sentence nobody
    // hears spares the first real message that delay. Its letters beyond
    // ASCII prepare the transliteration of the reading for listeners.
    static constexpr std::string_view warmUp = "Ready to read a caf\u00E9 menu, a word or a whole page.";
    vantrel_chunk chunk;
    if (vantrel_start(m_engine, warmUp.data(), warmUp.size(), VANTREL_FULL_READING | VANTREL_LIVE) == 0)
        while (vantrel_next(m_engine, &chunk) == 1) {
        }
    for (;;) {
        Message message;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || m_next.has_value() || m_expected; });
            if (m_expected && !m_next && !m_quit) {
                m_expected = false;
                lock.unlock();
                watchForMessage();
                continue;
            }
            m_expected = false;
            if (!m_next) return;
            message = std::move(*m_next);
            m_next.reset();
            m_arrived.store(false, std::memory_order_relaxed);
        }
        speakOne(message);
    }
}

void Speaker::speakOne(const Message& message) {
    if (message.voice.empty() || vantrel_set_voice(m_engine, message.voice.c_str()) != 0)
        vantrel_set_voice(m_engine, message.fallbackVoice.c_str());
    vantrel_set_prosody(m_engine, message.rate, message.pitch, message.volume);

    Stream stream(*this);
    int status = -1;
    // Screen readers are read for listeners (numbers with their units, letters
    // with digits, words in capitals, every script), and heard at once.
    constexpr unsigned flags = VANTREL_SSML | VANTREL_FULL_READING | VANTREL_LIVE;
    if (vantrel_start(m_engine, message.markup.data(), message.markup.size(), flags) == 0) {
        vantrel_chunk chunk;
        while ((status = vantrel_next(m_engine, &chunk)) == 1 && stream.take(chunk)) {
        }
    }
    // Every message reports BEGIN before it ends, however it ends. A pause
    // that found no mark of the server's to end at ends as a stop does.
    std::string last = stream.begun() ? "" : "701 BEGIN\n";
    if (const std::optional<Ending> asked = ending())
        last += stream.pausedAtMark() ? "704 PAUSE\n" : "703 STOP\n";
    else
        last += status == 0 ? "702 END\n" : "703 STOP\n";
    finish(last);
}

void Speaker::finish(std::string_view event) {
    {
        const std::lock_guard lock(m_mutex);
        m_busy = false;
        m_ending.reset();
    }
    m_output.send(event);
}

}  // namespace Speechd
