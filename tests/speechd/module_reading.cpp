// What sd_vantrel reads of the messages a server sends it: each argument
// after the punctuation mode is a message's markup, turned into the markup
// the module gives the engine, then into the engine's text, then read for
// listeners. One line a message: the words (a spelled word in capitals), each
// clause followed by its end. For the end-to-end tests with a screen reader.
//
//   module_reading none|some|most|all MARKUP...
#include <iostream>
#include <string>

#include "ListenerText.h"
#include "MessageText.h"
#include "Ssml.h"
#include "Unicode.h"

using namespace vantrel;

int main(int argc, char** argv) {
    Speechd::SpeechSettings settings;
    if (argc < 2 || settings.apply("punctuation_mode", argv[1]) != Speechd::SpeechSettings::Result::applied) {
        std::cerr << "usage: module_reading none|some|most|all MARKUP...\n";
        return 2;
    }
    for (int k = 2; k < argc; ++k) {
        const std::string markup = Speechd::engineMarkup(Speechd::MessageKind::text, argv[k], settings);
        std::string line;
        for (const auto& clause : ListenerText::parse(Ssml::read(markup, 100).text)) {
            for (const auto& word : clause.words) line += (word.spell ? Unicode::toUpper(word.w) : word.w) + " ";
            line += clause.end;
            line += " ";
        }
        std::cout << line << "\n";
    }
    return 0;
}
