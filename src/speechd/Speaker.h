#pragma once
// Speaks one message at a time on a thread of its own, through the Vantrel
// library, and reports it to the server as the protocol asks: 701 BEGIN, the
// audio in 705 frames of about 20 ms, each 700 mark right after the audio
// before it, then 702 END, or 703 STOP / 704 PAUSE when interrupted.
//
// A stop ends the message within a frame. A pause lets it go on to the next
// of the server's own marks (named "__spd_..."; the server puts one after
// each sentence), sends that mark and ends with 704 PAUSE: the server plays
// the audio up to that mark, then pauses, and on resume sends the rest of the
// text from it. A message that ends before such a mark ends with 703 STOP, as
// the protocol asks when the place cannot be told; the server then resumes
// from the last mark it heard.
//
// Each message starts with its first audible sample (above -60 dBFS): the
// engine's silent lead-in is dropped, and the marks move with it. The audio
// is handed over no faster than it plays, a little ahead of real time, so
// that what the server still has to play when a stop comes stays short.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include <vantrel.h>

#include "Output.h"

struct vantrel_engine;

namespace Speechd {

class Speaker {
public:
    struct Message {
        std::string markup;  // speech markup for the engine
        std::string voice;   // a voice by name, tried first; may be empty
        std::string fallbackVoice;
        int rate = 0, pitch = 0, volume = 0;
    };
    enum class Ending { stop, pause };

    // Samples per frame (20 ms) and how far ahead of real time the audio may run.
    static constexpr std::size_t frameSamples = VANTREL_SAMPLE_RATE / 50;
    static constexpr double aheadSeconds = 0.06;
    // -60 dBFS of full scale (32768 * 10^(-60/20) = 32.8): the first sample
    // above it is the first audible one.
    static constexpr int audibleLevel = 33;

    explicit Speaker(Output& output);
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // False when the engine could not be made.
    bool ready() const { return m_engine != nullptr; }
    // Whether a message is still being spoken (its last event not yet sent).
    bool busy() const;
    // A message is on its way: the speaking thread wakes now and watches for
    // it a few milliseconds, so that the message, once it has all arrived,
    // does not wait for the thread to wake.
    void expect();
    // Starts a message; false, changing nothing, while another is being spoken.
    bool speak(Message message);
    // Ends the message being spoken: a stop within a frame, a pause at the
    // server's next mark; nothing when there is none. A stop overrides a
    // pause that has not yet ended the message.
    void interrupt(Ending ending);

private:
    class Stream;

    void run();
    void watchForMessage();
    void speakOne(const Message& message);
    // What was asked of the message being spoken, if anything.
    std::optional<Ending> ending() const;
    bool stopping() const { return ending() == Ending::stop; }
    void finish(std::string_view event);

    Output& m_output;
    vantrel_engine* m_engine = nullptr;  // owned; used by the speaking thread only, cancelled from any

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Message> m_next;
    std::atomic<bool> m_arrived{false};  // m_next is set
    bool m_expected = false;
    bool m_busy = false;
    std::optional<Ending> m_ending;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace Speechd
