#pragma once
// The data of the reading for listeners, each table described once: what an
// abbreviation, a unit, a currency sign or a symbol is read as, which words
// in capitals are spelled, which words give a number its sense (a year, a
// chapter, a day of the month). A reading is a string of words parted by
// blanks; a word written in capitals is spelled letter by letter.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

namespace ReadingTables {

struct Abbreviation {
    std::string_view form;  // lower case, with its full stops: "dr.", "e.g.", "vs"
    std::string_view reading;
    std::string_view afterName;  // the reading after a capitalised word that does not begin the clause ("Main St.")
    bool closes;                 // its full stop ends the sentence as well
};
// By its lower-case form, full stops included.
const Abbreviation* abbreviation(std::string_view form);

struct Unit {
    std::string_view symbol;
    std::string_view singular, plural;
    bool anyCase;  // matched in any case ("110HZ")
    bool spaced;   // also as a token of its own after a number ("5 kg")
    bool alone;    // read by name even without a number ("RING HZ")
};
// A unit written right after a number, or as a token of its own (spaced).
const Unit* unit(std::string_view symbol, bool spaced);

struct Currency {
    std::string_view sign;
    std::string_view singular, plural;
    std::string_view minorSingular, minorPlural;  // empty: no minor unit
};
const Currency* currency(std::string_view sign);

// "k" after an amount of money: thousand; "bn": billion.
std::optional<std::string_view> multiplier(std::string_view suffix);

// Spoken words of a symbol within a token ("&" and, "+" plus), empty if it is silent.
std::string_view symbolWord(std::string_view symbol);
// Spoken words of a separator in an address (URL, e-mail, path): "." dot, "/" slash.
std::string_view separatorWord(std::string_view symbol);

// Words in capitals that are spelled though they could be pronounced (USB, URL, IDE).
bool isAcronym(std::string_view lower);
// Two-letter words that stay words in capitals (TO, IN, IT).
bool isTwoLetterWord(std::string_view lower);
// Consonant letters an English word can begin (end) with.
bool isOnset(std::string_view lower);
bool isCoda(std::string_view lower);

// The words of the large scales: "$4.2 billion" is read as one amount.
bool isScale(std::string_view lower);
// Words after which "2/5" counts, two of five: "Step 2/5".
bool isCounted(std::string_view lower);
// Words after which a Roman numeral is a number: "Chapter IV".
bool isChapterWord(std::string_view lower);
// Words after which a four-digit number is a year: "since 1999".
bool isYearWord(std::string_view lower);
// Names of the months and their short forms.
bool isMonth(std::string_view lower);
// "st", "nd", "rd", "th" in any case.
bool isOrdinalSuffix(std::string_view suffix);
// "am", "pm", "a.m.", "p.m." in any case: the reading ("AM", "PM") or nothing.
std::optional<std::string_view> dayHalf(std::string_view text);

// The reading of a file name's extension, where it is not read as other words are (jpg).
std::optional<std::string_view> extension(std::string_view lower);

// The name of a pictograph where its Unicode name is not what a listener expects.
std::optional<std::string_view> pictographName(std::uint32_t codePoint);

}  // namespace ReadingTables

}  // namespace vantrel
