/*
 * Answers questions about words, signs and code points from constant tables, by scanning a table
 * from its first row. Tables with a text key compare the whole key: abbreviations, ordinal
 * suffixes, day halves and units marked anyCase ignore ASCII case, the others need the exact
 * bytes, so a caller lower-cases a word before asking where the parameter is called lower. Results
 * point into the tables or at string literals, which last as long as the program, so nobody frees
 * them. Nothing here changes at run time, and the calls need no order.
 */
#include "ReadingTables.h"

#include <algorithm>

namespace vantrel {

namespace ReadingTables {
namespace {

// The sizes are compared first because std::equal takes its length from a alone and would read
// past the end of a shorter b. Only A to Z are folded, whatever the locale, so the bytes of a sign
// such as the degree sign must match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Finds a whole word, not a prefix, and folds no case: the tables searched this way hold
// lower-case entries, and one added in capitals would not be found by a lower-cased word.
template <typename Range>
bool contains(const Range& words, std::string_view word) {
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// The full stop is part of the form, so "etc." and "etc" are two rows, and only the first closes a
// sentence. A form listed only with its stop, such as "fig." or "mar.", is not matched without it,
// which leaves "fig" a plain word. An empty afterName means the reading does not change after a
// name; only the "dr" and "st" rows have one, so "Mill Dr." gives drive where "Dr. Mill" gives
// doctor.
constexpr Abbreviation abbreviations[] = {
    // form, reading, reading after a name, closes the sentence
    {"dr.", "doctor", "drive", false},
    {"dr", "doctor", "drive", false},
    {"mr.", "mister", "", false},
    {"mr", "mister", "", false},
    {"mrs.", "missus", "", false},
    {"mrs", "missus", "", false},
    {"ms.", "miz", "", false},
    {"st.", "saint", "street", false},
    {"st", "saint", "street", false},
    {"prof.", "professor", "", false},
    {"jr.", "junior", "", true},
    {"sr.", "senior", "", true},
    {"vs.", "versus", "", false},
    {"vs", "versus", "", false},
    {"etc.", "et cetera", "", true},
    {"etc", "et cetera", "", false},
    {"e.g.", "for example", "", false},
    {"i.e.", "that is", "", false},
    {"approx.", "approximately", "", false},
    {"fig.", "figure", "", false},
    {"inc.", "incorporated", "", true},
    {"ltd.", "limited", "", true},
    {"corp.", "corporation", "", true},
    {"dept.", "department", "", false},
    {"mt.", "mount", "", false},
    {"ave.", "avenue", "", false},
    {"rd.", "road", "", false},
    {"blvd.", "boulevard", "", false},
    {"vol.", "volume", "", false},
    {"ch.", "chapter", "", false},
    {"pp.", "pages", "", false},
    {"a.m.", "AM", "", true},
    {"p.m.", "PM", "", true},
    {"ph.d.", "PHD", "", true},
    {"a.k.a.", "AKA", "", false},
    {"cf.", "compare", "", false},
    {"ca.", "circa", "", false},
    {"est.", "established", "", false},
    {"max.", "maximum", "", false},
    {"jan.", "january", "", false},
    {"feb.", "february", "", false},
    {"mar.", "march", "", false},
    {"apr.", "april", "", false},
    {"jun.", "june", "", false},
    {"jul.", "july", "", false},
    {"aug.", "august", "", false},
    {"sep.", "september", "", false},
    {"sept.", "september", "", false},
    {"oct.", "october", "", false},
    {"nov.", "november", "", false},
    {"dec.", "december", "", false},
    {"jan", "january", "", false},
    {"feb", "february", "", false},
    {"apr", "april", "", false},
    {"jun", "june", "", false},
    {"jul", "july", "", false},
    {"aug", "august", "", false},
    {"sep", "september", "", false},
    {"sept", "september", "", false},
    {"oct", "october", "", false},
    {"nov", "november", "", false},
    {"dec", "december", "", false},
    // days, as a clock or a calendar shortens them ("Mon 10:42"); not "Sat" and "Sun", which are words
    {"mon", "monday", "", false},
    {"mon.", "monday", "", false},
    {"tue", "tuesday", "", false},
    {"tue.", "tuesday", "", false},
    {"tues", "tuesday", "", false},
    {"wed", "wednesday", "", false},
    {"wed.", "wednesday", "", false},
    {"thu", "thursday", "", false},
    {"thu.", "thursday", "", false},
    {"thurs", "thursday", "", false},
    {"fri", "friday", "", false},
    {"fri.", "friday", "", false},
    // names of keys and words a desktop shortens
    {"ctrl", "control", "", false},
    {"esc", "escape", "", false},
    {"del", "delete", "", false},
    {"pgup", "page up", "", false},
    {"pgdn", "page down", "", false},
    {"cmd", "command", "", false},
    {"btn", "button", "", false},
    {"msg", "message", "", false},
    {"w/", "with", "", false},
    {"w/o", "without", "", false},
};

// Rows with spaced false are found only when written onto the number: "5in" gives inches, but in
// "5 in" the token may be the ordinary word. Where anyCase is false each accepted spelling needs
// its own row, as "l" and "L" or "ml" and "mL" have. The two microsecond rows look alike but
// differ in bytes, one with the micro sign and one with the Greek letter mu. "secs", "mins", "hrs"
// and "lbs" carry the plural in both columns, so they read as written even after 1.
constexpr Unit units[] = {
    // symbol, singular, plural, any case, spaced, alone
    {"Hz", "hertz", "hertz", true, true, true},
    {"kHz", "kilohertz", "kilohertz", true, true, true},
    {"MHz", "megahertz", "megahertz", true, true, true},
    {"GHz", "gigahertz", "gigahertz", true, true, true},
    {"ms", "millisecond", "milliseconds", false, true, false},
    {"\u00B5s", "microsecond", "microseconds", false, true, false},
    {"\u03BCs", "microsecond", "microseconds", false, true, false},
    {"ns", "nanosecond", "nanoseconds", false, true, false},
    {"s", "second", "seconds", false, false, false},
    {"sec", "second", "seconds", false, true, false},
    {"secs", "seconds", "seconds", false, true, false},
    {"min", "minute", "minutes", false, true, false},
    {"mins", "minutes", "minutes", false, true, false},
    {"h", "hour", "hours", false, false, false},
    {"hr", "hour", "hours", false, true, false},
    {"hrs", "hours", "hours", false, true, false},
    {"km", "kilometer", "kilometers", false, true, false},
    {"m", "meter", "meters", false, false, false},
    {"cm", "centimeter", "centimeters", false, true, false},
    {"mm", "millimeter", "millimeters", false, true, false},
    {"km/h", "kilometer per hour", "kilometers per hour", false, true, false},
    {"kph", "kilometer per hour", "kilometers per hour", false, true, false},
    {"mph", "mile per hour", "miles per hour", false, true, false},
    {"mi", "mile", "miles", false, false, false},
    {"ft", "foot", "feet", false, true, false},
    {"in", "inch", "inches", false, false, false},
    {"kg", "kilogram", "kilograms", false, true, false},
    {"g", "gram", "grams", false, false, false},
    {"mg", "milligram", "milligrams", false, true, false},
    {"lb", "pound", "pounds", false, true, false},
    {"lbs", "pounds", "pounds", false, true, false},
    {"oz", "ounce", "ounces", false, true, false},
    {"l", "liter", "liters", false, false, false},
    {"L", "liter", "liters", false, false, false},
    {"ml", "milliliter", "milliliters", false, true, false},
    {"mL", "milliliter", "milliliters", false, true, false},
    {"KB", "kilobyte", "kilobytes", true, true, false},
    {"MB", "megabyte", "megabytes", true, true, false},
    {"GB", "gigabyte", "gigabytes", true, true, false},
    {"TB", "terabyte", "terabytes", true, true, false},
    {"PB", "petabyte", "petabytes", true, true, false},
    {"KiB", "kibibyte", "kibibytes", true, true, false},
    {"MiB", "mebibyte", "mebibytes", true, true, false},
    {"GiB", "gibibyte", "gibibytes", true, true, false},
    {"TiB", "tebibyte", "tebibytes", true, true, false},
    {"bps", "bit per second", "bits per second", true, true, false},
    {"kbps", "kilobit per second", "kilobits per second", true, true, false},
    {"Mbps", "megabit per second", "megabits per second", true, true, false},
    {"Gbps", "gigabit per second", "gigabits per second", true, true, false},
    {"KB/s", "kilobyte per second", "kilobytes per second", true, true, false},
    {"MB/s", "megabyte per second", "megabytes per second", true, true, false},
    {"GB/s", "gigabyte per second", "gigabytes per second", true, true, false},
    {"%", "percent", "percent", false, true, true},
    {"\u2030", "per mille", "per mille", false, true, true},
    {"\u00B0C", "degree celsius", "degrees celsius", false, true, false},
    {"\u2103", "degree celsius", "degrees celsius", false, true, false},
    {"\u00B0F", "degree fahrenheit", "degrees fahrenheit", false, true, false},
    {"\u2109", "degree fahrenheit", "degrees fahrenheit", false, true, false},
    {"\u00B0", "degree", "degrees", false, true, false},
    {"\u00A2", "cent", "cents", false, true, false},
    {"px", "pixel", "pixels", false, true, false},
    {"pt", "point", "points", false, true, false},
    {"dpi", "dot per inch", "dots per inch", true, true, false},
    {"dB", "decibel", "decibels", false, true, true},
    {"V", "volt", "volts", false, false, false},
    {"W", "watt", "watts", false, false, false},
    {"kW", "kilowatt", "kilowatts", false, true, false},
    {"kWh", "kilowatt hour", "kilowatt hours", false, true, false},
    {"mAh", "milliamp hour", "milliamp hours", false, true, false},
    {"fps", "frame per second", "frames per second", true, true, false},
    {"rpm", "revolution per minute", "revolutions per minute", true, true, false},
    {"x", "times", "times", false, false, false},
    {"\u00D7", "times", "times", false, false, false},
    {"USD", "US dollar", "US dollars", false, true, false},
    {"EUR", "euro", "euros", false, true, false},
    {"GBP", "pound", "pounds", false, true, false},
};

// A sign is its whole UTF-8 sequence, one byte for the dollar, two for the pound and three for the
// euro, so a caller must pass the full character. Yen and won leave both minor names empty, which
// has to be tested before reading decimals as a minor unit.
constexpr Currency currencies[] = {
    {"$", "dollar", "dollars", "cent", "cents"},      {"\u00A3", "pound", "pounds", "penny", "pence"},
    {"\u20AC", "euro", "euros", "cent", "cents"},     {"\u00A5", "yen", "yen", "", ""},
    {"\u20B9", "rupee", "rupees", "paisa", "paise"},  {"\u20A9", "won", "won", "", ""},
    {"\u20BD", "ruble", "rubles", "kopek", "kopeks"},
};

// The row shape that readingOf expects: text is the key, reading is what comes back.
struct Reading {
    std::string_view text, reading;
};

// Matched by exact case, hence the pairs "k" and "K" or "b" and "B"; a lower-case "t" is no
// multiplier. "m" is million here but meter among the units, so the caller has to know whether the
// number is money before choosing the table.
constexpr Reading multipliers[] = {
    {"k", "thousand"}, {"K", "thousand"}, {"m", "million"},  {"M", "million"},   {"mn", "million"},
    {"b", "billion"},  {"B", "billion"},  {"bn", "billion"}, {"tn", "trillion"}, {"T", "trillion"},
};

// A symbol without a row is silent within a token, so adding a row here makes it spoken.
constexpr Reading symbols[] = {
    {"&", "and"},
    {"+", "plus"},
    {"=", "equals"},
    {"@", "at"},
    {"_", "underscore"},
    {"\u00D7", "times"},
    {"\u00F7", "divided by"},
    {"\u00B1", "plus or minus"},
    {"\u2248", "approximately"},
    {"\u2264", "less than or equal to"},
    {"\u2265", "greater than or equal to"},
    {"\u2260", "not equal to"},
    {"\u00A7", "section"},
};

// Kept apart from the symbols because an address speaks more of its punctuation: the full stop,
// slash, colon and hyphen have a word here and none in the table above.
constexpr Reading separators[] = {
    {".", "dot"},   {"/", "slash"},   {":", "colon"}, {"?", "question mark"}, {"=", "equals"},
    {"&", "and"},   {"#", "hash"},    {"-", "dash"},  {"_", "underscore"},    {"@", "at"},
    {"~", "tilde"}, {"%", "percent"}, {"+", "plus"},  {"\\", "backslash"},
};

constexpr std::string_view acronyms[] = {
    "ai",  "aol", "api", "aws", "cia", "ceo", "edu", "eof",  "eu",  "faq", "gui", "id",  "ide",
    "io",  "ip",  "isp", "iso", "led", "oem", "os",  "ua",   "ui",  "uk",  "un",  "url", "usa",
    "utc", "vip", "ufo", "ocr", "eta", "ibm", "ici", "ieee", "ios", "ama", "ap",
};

// No entry is also in acronyms, so it does not matter which of the two tables is asked first. A
// new entry should keep them apart.
constexpr std::string_view twoLetterWords[] = {
    "am", "an", "as", "at", "be", "by", "do", "go", "he", "hi", "if", "in", "is", "it",
    "me", "my", "no", "of", "oh", "on", "or", "ox", "so", "to", "up", "us", "we",
};

// Clusters are listed in full, since the lookup takes no prefixes: "str" is found, "stl" is not,
// though "st" is.
constexpr std::string_view onsets[] = {
    "b",  "bl",  "br", "c",  "ch", "chr", "cl",  "cr", "d",   "dr", "dw", "f",  "fl", "fr",  "g",   "gh",  "gl",
    "gn", "gr",  "h",  "j",  "k",  "kl",  "kn",  "kr", "l",   "m",  "n",  "p",  "ph", "phr", "pl",  "pr",  "ps",
    "q",  "r",   "rh", "s",  "sc", "sch", "scr", "sh", "shr", "sk", "sl", "sm", "sn", "sp",  "sph", "spl", "spr",
    "st", "str", "sv", "sw", "t",  "th",  "thr", "tr", "ts",  "tw", "v",  "w",  "wh", "wr",  "y",   "z",   "zh",
};

// Whole clusters again, plural endings included: "ng" and "ngs" are separate entries. The "sb"
// that ends "usb" is not here, so isCoda says no to it.
constexpr std::string_view codas[] = {
    "b",   "c",   "d",   "f",   "g",   "h",   "j",   "k",   "l",   "m",   "n",   "p",   "r",   "s",   "t",
    "v",   "w",   "x",   "z",   "bs",  "ch",  "ck",  "ct",  "ds",  "ff",  "fs",  "ft",  "gh",  "gn",  "gs",
    "ks",  "lb",  "ld",  "lf",  "lk",  "ll",  "lm",  "ln",  "lp",  "ls",  "lt",  "lv",  "mb",  "mn",  "mp",
    "ms",  "nc",  "nd",  "ng",  "nk",  "ns",  "nt",  "nx",  "ph",  "ps",  "pt",  "rb",  "rc",  "rd",  "rf",
    "rg",  "rk",  "rl",  "rm",  "rn",  "rp",  "rs",  "rt",  "rv",  "rx",  "sh",  "sk",  "sm",  "sp",  "ss",
    "st",  "th",  "ts",  "tt",  "tz",  "ws",  "wn",  "wl",  "xt",  "zz",  "ght", "tch", "nch", "rch", "nth",
    "lth", "rst", "nds", "nts", "nks", "lds", "lts", "mps", "cts", "pts", "rds", "rks", "rms", "rns", "rts",
    "sts", "sks", "sps", "ths", "wns", "ngs", "cks", "lls", "lms", "rth", "dth", "fth",
};

constexpr std::string_view scales[] = {"thousand", "million", "billion", "trillion"};

// Singular forms only: "step" is found, "steps" is not.
constexpr std::string_view countedWords[] = {
    "step",  "page",     "track",   "disc",  "disk",  "episode", "part", "slide", "item", "file",   "image",
    "photo", "question", "chapter", "level", "round", "day",     "week", "song",  "task", "update",
};

// Chapter, part, episode and level are in countedWords as well. That is no conflict, since the
// tables serve different shapes of number: "Part IV" here, "part 2/5" there.
constexpr std::string_view chapterWords[] = {
    "chapter",  "part",    "book",  "volume", "vol",     "act",      "scene",  "section",
    "appendix", "war",     "phase", "stage",  "episode", "season",   "level",  "type",
    "class",    "article", "title", "psalm",  "canto",   "movement", "number", "vatican",
};

constexpr std::string_view yearWords[] = {
    "in",     "since",  "from", "until",     "till",   "by",    "during",   "before",  "after",
    "around", "circa",  "year", "copyright", "\u00A9", "early", "late",     "mid",     "spring",
    "summer", "autumn", "fall", "winter",    "born",   "died",  "released", "founded",
};

// Short forms stand without a full stop, so "jan." is not found as it is, but the reading
// abbreviation() gives for it, "january", is. "may" matches even where it is the verb; the word
// alone cannot tell.
constexpr std::string_view months[] = {
    "january",   "february", "march",    "april",    "may",  "june", "july", "august",
    "september", "october",  "november", "december", "jan",  "feb",  "mar",  "apr",
    "jun",       "jul",      "aug",      "sep",      "sept", "oct",  "nov",  "dec",
};

// Keys have no leading dot. Capitals in a reading are spelled, so "so" comes out as two letters
// instead of the word, and "docx" as a word followed by one letter.
constexpr Reading extensions[] = {
    {"jpg", "jay peg"}, {"jpeg", "jay peg"}, {"exe", "EXE"}, {"py", "PY"},   {"so", "SO"},
    {"iso", "ISO"},     {"docx", "doc X"},   {"mov", "MOV"}, {"avi", "AVI"}, {"ini", "INI"},
    {"epub", "E pub"},  {"webp", "web P"},   {"ico", "ICO"}, {"odt", "ODT"}, {"ods", "ODS"},
    {"odp", "ODP"},     {"gz", "GZ"},        {"img", "IMG"}, {"apk", "APK"}, {"tgz", "TGZ"},
};

struct Name {
    std::uint32_t codePoint;
    std::string_view name;
};

// The key is a single code point. A red heart is often written as U+2764 followed by the variation
// selector U+FE0F, and only the first of the two finds the row.
constexpr Name pictographs[] = {
    {0x00A9, "copyright"},
    {0x00AE, "registered"},
    {0x2122, "trademark"},
    {0x2764, "red heart"},
    {0x2B50, "star"},
    {0x2605, "star"},
    {0x2714, "check mark"},
    {0x2705, "check mark button"},
    {0x274C, "cross mark"},
    {0x26A0, "warning"},
    {0x2139, "information"},
    {0x203C, "double exclamation mark"},
    {0x2049, "exclamation question mark"},
    {0x263A, "smiling face"},
    {0x1F44D, "thumbs up"},
    {0x1F44E, "thumbs down"},
    {0x2600, "sun"},
    {0x2601, "cloud"},
};

// Taking the array by reference keeps its length, so a table can grow without a count to update.
// An empty optional means that no row matched, which stays distinct from a row whose reading is
// empty.
template <typename T, std::size_t N>
std::optional<std::string_view> readingOf(const T (&table)[N], std::string_view text) {
    for (const T& entry : table)
        if (entry.text == text) return entry.reading;
    return std::nullopt;
}

}  // namespace

// Null when no row matches. The form is compared without regard to case: "ETC." finds the "etc."
// row, which closes the sentence, while "ETC" finds the row after it, which does not.
const Abbreviation* abbreviation(std::string_view form) {
    for (const Abbreviation& a : abbreviations)
        if (equalNoCase(a.form, form)) return &a;
    return nullptr;
}

// An exact match returns at once, while the first match that differs in case is only remembered
// until the scan ends, so an exact row further down still wins. "HZ" equals no symbol exactly, so
// the remembered "Hz" row is the answer; "KM" gives null, because "km" is not marked anyCase.
const Unit* unit(std::string_view symbol, bool spaced) {
    const Unit* found = nullptr;
    for (const Unit& u : units) {
        // The flag only narrows the choice: right after a number each row may match, but as a
        // token of its own "s" is passed over and "sec" is not.
        if (spaced && !u.spaced) continue;
        if (u.symbol == symbol) return &u;
        if (!found && u.anyCase && equalNoCase(u.symbol, symbol)) found = &u;
    }
    // Still null if neither kind of match turned up.
    return found;
}

const Currency* currency(std::string_view sign) {
    for (const Currency& c : currencies)
        if (c.sign == sign) return &c;
    return nullptr;
}

std::optional<std::string_view> multiplier(std::string_view suffix) { return readingOf(multipliers, suffix); }

// An unlisted symbol gives an empty view instead of an empty optional, so a caller has one test
// for silence.
std::string_view symbolWord(std::string_view symbol) { return readingOf(symbols, symbol).value_or(""); }

std::string_view separatorWord(std::string_view symbol) { return readingOf(separators, symbol).value_or(""); }

bool isAcronym(std::string_view lower) { return contains(acronyms, lower); }
bool isTwoLetterWord(std::string_view lower) { return contains(twoLetterWords, lower); }
// An empty cluster passes, because a word may begin with a vowel; the table has no empty entry, so
// contains alone would refuse it.
bool isOnset(std::string_view lower) { return lower.empty() || contains(onsets, lower); }
// Empty passes here too, for words that end in a vowel.
bool isCoda(std::string_view lower) { return lower.empty() || contains(codas, lower); }
bool isScale(std::string_view lower) { return contains(scales, lower); }
bool isCounted(std::string_view lower) { return contains(countedWords, lower); }
bool isChapterWord(std::string_view lower) { return contains(chapterWords, lower); }
// Months count as well, so "march" before 1999 marks a year although yearWords does not list it.
bool isYearWord(std::string_view lower) { return contains(yearWords, lower) || isMonth(lower); }
bool isMonth(std::string_view lower) { return contains(months, lower); }

// Judges the letters alone, without the number before them, so it does not check that the suffix
// suits the digit.
bool isOrdinalSuffix(std::string_view suffix) {
    return equalNoCase(suffix, "st") || equalNoCase(suffix, "nd") || equalNoCase(suffix, "rd") ||
           equalNoCase(suffix, "th");
}

// The forms "a.m" and "p.m" match a token whose last full stop has been split off. "am" is also a
// verb, and this function cannot tell the two apart, so the caller has to look at what stands
// before it.
std::optional<std::string_view> dayHalf(std::string_view text) {
    if (equalNoCase(text, "am") || equalNoCase(text, "a.m.") || equalNoCase(text, "a.m")) return "AM";
    if (equalNoCase(text, "pm") || equalNoCase(text, "p.m.") || equalNoCase(text, "p.m")) return "PM";
    return std::nullopt;
}

// Expects lower case without the dot: "jpg" gives "jay peg", while "JPG" and ".jpg" give nothing.
std::optional<std::string_view> extension(std::string_view lower) { return readingOf(extensions, lower); }

// Has its own loop because the key is a number, which readingOf cannot compare. An empty result
// means only that this table has no name of its own for the character.
std::optional<std::string_view> pictographName(std::uint32_t codePoint) {
    for (const Name& n : pictographs)
        if (n.codePoint == codePoint) return n.name;
    return std::nullopt;
}

}  // namespace ReadingTables

}  // namespace vantrel
