#pragma once
// The spoken names of punctuation and other symbols, for reading them out
// (punctuation modes, single characters, keys, spelling). Each symbol belongs
// to the first punctuation mode that reads it: "some" reads the symbols that
// carry meaning of their own, "most" adds brackets, quotes and dashes, "all"
// adds the marks that end sentences and clauses.
#include <string_view>

#include "SpeechSettings.h"

namespace Speechd {

struct SymbolName {
    char32_t symbol;
    std::string_view name;
    Punctuation mode;   // the first mode that reads it
    bool shapesSpeech;  // a pause or an intonation of its own, kept after its name
};

// The symbol's entry, or nullptr for a character that is no listed symbol.
const SymbolName* findSymbol(char32_t character);
// Letters and digits of ASCII and the space, most of any text: none of them
// is a symbol.
bool neverASymbol(char32_t character);

}  // namespace Speechd
