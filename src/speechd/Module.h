#pragma once
// The output module's side of the conversation with Speech Dispatcher: the
// reply to each request, the settings for the messages to come, and the
// messages handed to the speaker.
//
// Replies follow the module protocol: 2xx done, 3xx a fault in the request,
// 4xx a fault of the module. The audio goes to the server (only the "server"
// audio method is offered); STOP and PAUSE have no reply of their own, the
// message they end answers with its 703 or 704 event. A pause ends the
// message at the server's next mark (Speaker.h), from which the server
// resumes it.
#include <string>

#include "Output.h"
#include "ProtocolReader.h"
#include "Speaker.h"
#include "SpeechSettings.h"

struct vantrel_engine;

namespace Speechd {

class Module {
public:
    explicit Module(Output& output);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Answers one request; false once the module is to end (QUIT).
    bool handle(const Request& request);

private:
    void reply(std::string_view text) { m_output.send(text); }
    void init();
    void audio(const Request& request);
    void set(const Request& request);
    void listVoices();
    void speak(const Request& request);

    Output& m_output;
    SpeechSettings m_settings;
    Speaker m_speaker;
    vantrel_engine* m_catalog = nullptr;  // owned; lists the voices, made when first asked
};

}  // namespace Speechd
