#include "Module.h"

#include <vantrel.h>

#include "MessageText.h"
#include "VoiceTypes.h"

namespace Speechd {

using Command = Request::Command;

Module::Module(Output& output) : m_output(output), m_speaker(output) {}

Module::~Module() { vantrel_free(m_catalog); }

bool Module::handle(const Request& request) {
    if (request.stage == Request::Stage::opened) {
        switch (request.command) {
        case Command::set:
            reply("203 OK RECEIVING SETTINGS\n");
            break;
        case Command::audio:
            reply("207 OK RECEIVING AUDIO SETTINGS\n");
            break;
        case Command::logLevel:
            reply("207 OK RECEIVING LOGLEVEL SETTINGS\n");
            break;
        default:
            m_speaker.expect();
            reply("202 OK RECEIVING MESSAGE\n");
            break;
        }
        return true;
    }
    switch (request.command) {
    case Command::init:
        init();
        break;
    case Command::audio:
        audio(request);
        break;
    case Command::set:
        set(request);
        break;
    case Command::logLevel:
        reply(request.malformed ? "302 ERROR BAD SYNTAX\n" : "203 OK LOGLEVEL SET\n");
        break;
    // The module keeps no log of its own to switch.
    case Command::debug:
        reply("200 OK DEBUGGING\n");
        break;
    case Command::listVoices:
        listVoices();
        break;
    case Command::speak:
    case Command::character:
    case Command::key:
    case Command::soundIcon:
        speak(request);
        break;
    case Command::stop:
        m_speaker.interrupt(Speaker::Ending::stop);
        break;
    case Command::pause:
        m_speaker.interrupt(Speaker::Ending::pause);
        break;
    case Command::quit:
        m_speaker.interrupt(Speaker::Ending::stop);
        reply("210 OK QUIT\n");
        return false;
    case Command::unknown:
        reply("300 ERR UNKNOWN COMMAND\n");
        break;
    }
    return true;
}

void Module::init() {
    if (!m_speaker.ready()) {
        reply("399-the speech engine could not be started\n399 ERR CANT INIT MODULE\n");
        return;
    }
    reply(std::string("299-Vantrel ") + vantrel_version() + "\n299 OK LOADED SUCCESSFULLY\n");
}

void Module::audio(const Request& request) {
    if (request.malformed) {
        reply("302 ERROR BAD SYNTAX\n");
        return;
    }
    // Only a method other than "server" is refused; other settings, or none at all, are accepted
    // without effect.
    for (const auto& [name, value] : request.settings) {
        if (name == "audio_output_method" && value != "server") {
            reply("300-Vantrel hands its audio to the server only (audio_output_method=server)\n300 MODULE ERROR\n");
            return;
        }
    }
    reply("203 OK AUDIO INITIALIZED\n");
}

void Module::set(const Request& request) {
    // Each pair is applied even after an invalid one, since apply stands left of the &&: with one
    // good and one bad pair, the good one stays in force and the reply is still 303. A malformed
    // request applies its pairs too, but answers 302.
    bool valid = true;
    for (const auto& [name, value] : request.settings)
        valid = m_settings.apply(name, value) != SpeechSettings::Result::invalid && valid;
    if (request.malformed)
        reply("302 ERROR BAD SYNTAX\n");
    else if (!valid)
        reply("303 ERROR INVALID PARAMETER OR VALUE\n");
    else
        reply("203 OK SETTINGS RECEIVED\n");
}

void Module::listVoices() {
    // Kept for later calls; if it cannot be made, the count is 0, the reply is 304 and the next
    // request tries again.
    if (!m_catalog) m_catalog = vantrel_new();
    std::string lines;
    const int count = m_catalog ? vantrel_voice_count(m_catalog) : 0;
    for (int k = 0; k < count; ++k) {
        const std::string_view name = vantrel_voice_name(m_catalog, k);
        // A name that cannot travel on one line of the list could never be chosen.
        if (name.find_first_of("\t\n\r") != std::string_view::npos) continue;
        lines += "200-";
        lines += name;
        lines += "\ten\tnone\n";
    }
    reply(lines.empty() ? "304 CANT LIST VOICES\n" : lines + "200 OK VOICE LIST SENT\n");
}

void Module::speak(const Request& request) {
    if (request.command != Command::speak && request.lines > 1) {
        reply("305 DATA MORE THAN ONE LINE\n");
        return;
    }
    // A message that comes while another is being spoken is refused, not queued.
    if (request.text.empty() || m_speaker.busy()) {
        reply("301 ERROR CANT SPEAK\n");
        return;
    }
    const MessageKind kind = request.command == Command::character   ? MessageKind::character
                             : request.command == Command::key       ? MessageKind::key
                             : request.command == Command::soundIcon ? MessageKind::soundIcon
                                                                     : MessageKind::text;
    Speaker::Message message;
    // The settings are read here, so a later SET changes only the messages after this one.
    message.markup = engineMarkup(kind, request.text, m_settings);
    message.voice = m_settings.synthesisVoice.value_or("");
    // With no voice chosen the name above is empty; a voice type without a stock voice falls back
    // to CLASSIC.
    message.fallbackVoice = std::string(stockVoiceFor(m_settings.voiceType).value_or("CLASSIC"));
    message.rate = m_settings.rate;
    message.pitch = m_settings.pitch;
    message.volume = m_settings.volume;
    // The reply goes first: no event of the message may come before it.
    reply("200 OK SPEAKING\n");
    m_speaker.speak(std::move(message));
}

}  // namespace Speechd
