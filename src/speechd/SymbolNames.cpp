#include "SymbolNames.h"

#include <array>

namespace Speechd {

namespace {

using P = Punctuation;

// The size is part of the type, so a new row needs a higher count. A count above the number of
// rows would leave zeroed entries, and U+0000 would then match one of them. Rows are grouped by
// mode for the reader only; the search does not depend on their order. Names are not unique: the
// straight and both curly double quotes are all "quote".
constexpr std::array<SymbolName, 50> table{{
    {U'#', "number", P::some, false},
    {U'$', "dollar", P::some, false},
    {U'%', "percent", P::some, false},
    {U'&', "and", P::some, false},
    {U'*', "star", P::some, false},
    {U'+', "plus", P::some, false},
    {U'/', "slash", P::some, false},
    {U'<', "less than", P::some, false},
    {U'=', "equals", P::some, false},
    {U'>', "greater than", P::some, false},
    {U'@', "at", P::some, false},
    {U'\\', "backslash", P::some, false},
    {U'^', "caret", P::some, false},
    {U'_', "underscore", P::some, false},
    {U'|', "bar", P::some, false},
    {U'~', "tilde", P::some, false},
    {U'\u20AC', "euro", P::some, false},
    {U'\u00A3', "pound", P::some, false},
    {U'\u00A5', "yen", P::some, false},
    {U'\u00B0', "degrees", P::some, false},
    {U'\u00A7', "section", P::some, false},
    {U'\u00A9', "copyright", P::some, false},
    {U'\u00AE', "registered", P::some, false},
    {U'\u2022', "bullet", P::some, false},
    {U'\u00D7', "times", P::some, false},
    {U'\u00F7', "divided by", P::some, false},
    {U'"', "quote", P::most, false},
    {U'(', "left paren", P::most, false},
    {U')', "right paren", P::most, false},
    {U'[', "left bracket", P::most, false},
    {U']', "right bracket", P::most, false},
    {U'{', "left brace", P::most, false},
    {U'}', "right brace", P::most, false},
    {U'-', "dash", P::most, false},
    {U'`', "grave", P::most, false},
    {U'\u201C', "quote", P::most, false},
    {U'\u201D', "quote", P::most, false},
    {U'\u2013', "dash", P::most, false},
    {U'\u2014', "dash", P::most, false},
    {U'.', "dot", P::all, true},
    {U',', "comma", P::all, true},
    {U'!', "exclamation", P::all, true},
    {U'?', "question", P::all, true},
    {U';', "semicolon", P::all, true},
    {U':', "colon", P::all, true},
    {U'\u2026', "dot dot dot", P::all, true},
    {U'\'', "apostrophe", P::all, false},
    {U'\u2018', "apostrophe", P::all, false},
    {U'\u2019', "apostrophe", P::all, false},
    {U'\u00B7', "middle dot", P::all, false},
}};

}  // namespace

bool neverASymbol(char32_t character) {
    return (character >= U'a' && character <= U'z') || (character >= U'A' && character <= U'Z') ||
           (character >= U'0' && character <= U'9') || character == U' ';
}

const SymbolName* findSymbol(char32_t character) {
    if (neverASymbol(character)) return nullptr;
    for (const SymbolName& entry : table)
        if (entry.symbol == character) return &entry;
    return nullptr;
}

}  // namespace Speechd
