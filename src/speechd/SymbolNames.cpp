#include "SymbolNames.h"

#include <array>

namespace Speechd {

namespace {

using P = Punctuation;

constexpr std::array<SymbolName, 50> table{{
    {"#", "number", P::some, false},
    {"$", "dollar", P::some, false},
    {"%", "percent", P::some, false},
    {"&", "and", P::some, false},
    {"*", "star", P::some, false},
    {"+", "plus", P::some, false},
    {"/", "slash", P::some, false},
    {"<", "less than", P::some, false},
    {"=", "equals", P::some, false},
    {">", "greater than", P::some, false},
    {"@", "at", P::some, false},
    {"\\", "backslash", P::some, false},
    {"^", "caret", P::some, false},
    {"_", "underscore", P::some, false},
    {"|", "bar", P::some, false},
    {"~", "tilde", P::some, false},
    {"\u20AC", "euro", P::some, false},
    {"\u00A3", "pound", P::some, false},
    {"\u00A5", "yen", P::some, false},
    {"\u00B0", "degrees", P::some, false},
    {"\u00A7", "section", P::some, false},
    {"\u00A9", "copyright", P::some, false},
    {"\u00AE", "registered", P::some, false},
    {"\u2022", "bullet", P::some, false},
    {"\u00D7", "times", P::some, false},
    {"\u00F7", "divided by", P::some, false},
    {"\"", "quote", P::most, false},
    {"(", "left paren", P::most, false},
    {")", "right paren", P::most, false},
    {"[", "left bracket", P::most, false},
    {"]", "right bracket", P::most, false},
    {"{", "left brace", P::most, false},
    {"}", "right brace", P::most, false},
    {"-", "dash", P::most, false},
    {"`", "grave", P::most, false},
    {"\u201C", "quote", P::most, false},
    {"\u201D", "quote", P::most, false},
    {"\u2013", "dash", P::most, false},
    {"\u2014", "dash", P::most, false},
    {".", "dot", P::all, true},
    {",", "comma", P::all, true},
    {"!", "exclamation", P::all, true},
    {"?", "question", P::all, true},
    {";", "semicolon", P::all, true},
    {":", "colon", P::all, true},
    {"\u2026", "dot dot dot", P::all, true},
    {"'", "apostrophe", P::all, false},
    {"\u2018", "apostrophe", P::all, false},
    {"\u2019", "apostrophe", P::all, false},
    {"\u00B7", "middle dot", P::all, false},
}};

}  // namespace

const SymbolName* findSymbol(std::string_view character) {
    for (const SymbolName& entry : table)
        if (entry.symbol == character) return &entry;
    return nullptr;
}

}  // namespace Speechd
