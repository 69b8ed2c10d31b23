/*
 * Turns written text into clauses of words to be spoken, each word tied to its place in the input.
 * parse cuts the cleaned text at white space into tokens, makeToken parts each token's core from
 * the punctuation around it, and a closing mark hands the tokens gathered so far to a new
 * ClauseReader. That reader first tries to read a token as a whole (readWhole); failing that,
 * atomsOf cuts the core into runs of letters, digits and symbols and a TokenReader says them from
 * left to right. Tokens must be read in order, because Seen carries what one token was to the next
 * one of its clause.
 */
#include "ListenerText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "CleanText.h"
#include "NumberWords.h"
#include "ReadingChars.h"
#include "ReadingTables.h"
#include "SpokenWords.h"

namespace vantrel {

namespace ListenerText {
namespace {

using NumberWords::Words;
using TextNorm::Word;
using namespace ReadingChars;
using SpokenWords::sayLetters;
using SpokenWords::sayPictograph;
using SpokenWords::sayReading;

// ---- characters -----------------------------------------------------------

// The code point that ends at byte end, and where it begins.
UChar32 decodeBefore(std::string_view s, std::size_t& end) {
    // The byte before end is read without a check, so end must be above zero; makeToken ensures it
    // by looping while at > begin.
    if (static_cast<unsigned char>(s[end - 1]) < 0x80) return static_cast<unsigned char>(s[--end]);
    UChar32 c = 0;
    auto at = static_cast<std::int32_t>(end);
    U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, at, c);
    end = static_cast<std::size_t>(at);
    // U8_PREV gives a negative value for ill-formed bytes; the replacement character stands in for
    // it, so the walk goes on and end has still moved back.
    return c < 0 ? 0xFFFD : c;
}

bool isSpace(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

bool isMark(UChar32 c) {
    const auto type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool isLetter(UChar32 c) {
    if (c < 0x80) return isAsciiLetter(c);
    // Combining marks count as letters, so a word written with separate accents stays one run in
    // atomsOf.
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || isMark(c);
}

// The value of a decimal digit of any script, or -1.
int digitValue(UChar32 c) {
    if (c < 0x80) return isAsciiDigit(c) ? c - '0' : -1;
    return u_charType(c) == U_DECIMAL_DIGIT_NUMBER ? u_charDigitValue(c) : -1;
}

bool isPictograph(UChar32 c) {
    // Regional indicators, the halves of a flag, do not have the Extended_Pictographic property
    // and need their own test.
    return c >= 0x80 && (u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC) || isRegionalIndicator(c));
}

// Punctuation that ends a token's clause, as the character it closes with.
char closing(UChar32 c) {
    switch (c) {
    case '.':
    case 0x2026:
    case 0x3002:
        return '.';
    case '!':
    case 0xFF01:
    case 0x203C:
        return '!';
    case '?':
    case 0xFF1F:
    case 0x2047:
    case 0x2048:
    case 0x2049:
        return '?';
    // Semicolon and colon, with their full-width forms, close a clause exactly as a comma does.
    case ',':
    case ';':
    case ':':
    case 0xFF0C:
    case 0xFF1B:
    case 0xFF1A:
    case 0x3001:
        return ',';
    default:
        // Zero counts as false, which is how makeToken tells an ordinary character from a closing
        // one.
        return 0;
    }
}

bool isCloser(UChar32 c) {
    if (c < 0x80) return c == ')' || c == ']' || c == '}' || c == '"' || c == '\'';
    const auto type = u_charType(c);
    return type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION;
}

// The ASCII apostrophe is left out because makeToken decides about it from the character that
// follows. 0xBF and 0xA1 are the inverted question and exclamation marks, which Unicode does not
// class as opening punctuation.
bool isOpener(UChar32 c) {
    if (c < 0x80) return c == '(' || c == '[' || c == '{' || c == '"';
    const auto type = u_charType(c);
    return type == U_START_PUNCTUATION || type == U_INITIAL_PUNCTUATION || c == 0xBF || c == 0xA1;
}

// ---- tokens ---------------------------------------------------------------

struct Token {
    // These are byte offsets with begin <= coreBegin <= coreEnd <= end. A token of nothing but
    // punctuation has an empty core, and it can still close its clause.
    std::size_t begin = 0, end = 0;          // the whole token, in the clean text
    std::size_t coreBegin = 0, coreEnd = 0;  // without brackets, quotes and closing punctuation around it
    char close = 0;                          // '.', '!', '?' or ',' when it closes its clause
    bool bracketed = false;                  // it stands in brackets: "(1999)"
};

bool isInitialism(std::string_view core);

// Splits a token into its core and what closes it. An abbreviation's own
// full stop ("Dr.", "e.g.") does not close the clause unless the table says
// it ends sentences.
Token makeToken(std::string_view text, std::size_t begin, std::size_t end) {
    Token t{begin, end, begin, end, 0, false};
    bool question = false, exclamation = false, fullStop = false, phrase = false;
    std::size_t at = end;
    // Walks back from the end over closing marks, brackets and quotes and stops at the first other
    // character. For "(1999)." it passes the full stop and the bracket and leaves coreEnd right
    // after the last 9.
    while (at > begin) {
        std::size_t before = at;
        const UChar32 c = decodeBefore(text, before);
        const char kind = closing(c);
        if (!kind && !isCloser(c)) break;
        // The kinds are collected over the whole trail and ranked at the end of the function, so
        // "?!" and "!?" both close with a question mark.
        question |= kind == '?';
        exclamation |= kind == '!';
        fullStop |= kind == '.';
        phrase |= kind == ',';
        // This notes just the closing half; the opening half is checked below. In "(in 1999)"
        // neither token has both halves, so neither counts as bracketed.
        t.bracketed |= c == ')' || c == ']';
        at = before;
    }
    t.coreEnd = at;
    bool opened = false;
    // Strips openers from the front, never past coreEnd. The apostrophe of "'80s" stays in the
    // core, where TokenReader::number looks for it to recognise a decade.
    for (std::size_t from = begin; from < t.coreEnd;) {
        std::size_t next = from;
        const UChar32 c = decodeAt(text, next);
        // An apostrophe opens a quote, but not the '80s.
        const bool quote = c == '\'' && !(next < t.coreEnd && isAsciiDigit(static_cast<unsigned char>(text[next])));
        if (!isOpener(c) && !quote) break;
        opened |= c == '(' || c == '[';
        from = t.coreBegin = next;
    }
    t.bracketed = t.bracketed && opened;

    // The full stop right after the core belongs to an abbreviation.
    if (fullStop && t.coreEnd < end && text[t.coreEnd] == '.') {
        const std::string_view core = text.substr(t.coreBegin, t.coreEnd - t.coreBegin);
        const ReadingTables::Abbreviation* abbreviation = ReadingTables::abbreviation(std::string(core) + ".");
        if (abbreviation || isInitialism(core)) {
            // Count the other sentence ends of the trail, beyond this full stop.
            bool otherStop = false;
            // Starts behind the abbreviation's own full stop, so "U.S." leaves the clause open
            // while a second stop closes it. A comma is kept apart in phrase, and so "e.g.," still
            // closes with a comma.
            std::size_t k = t.coreEnd + 1;
            while (k < end) {
                const UChar32 c = decodeAt(text, k);
                otherStop |= closing(c) == '.';
            }
            if (!(abbreviation && abbreviation->closes)) fullStop = otherStop;
        }
    }
    // The strongest mark wins: question, exclamation, full stop, then comma. With none of them
    // close stays 0 and the clause goes on.
    if (question)
        t.close = '?';
    else if (exclamation)
        t.close = '!';
    else if (fullStop)
        t.close = '.';
    else if (phrase)
        t.close = ',';
    return t;
}

// Single letters parted by full stops: "U.S", "e.g", "a.k.a".
bool isInitialism(std::string_view core) {
    // Letters stand at the even positions and full stops at the odd ones, so the length is odd and
    // at least 3. The last full stop is not part of the core: "U.S." arrives here as "U.S".
    if (core.size() < 3 || core.size() % 2 == 0) return false;
    for (std::size_t i = 0; i < core.size(); ++i)
        if (i % 2 == 0 ? !isAsciiLetter(static_cast<unsigned char>(core[i])) : core[i] != '.') return false;
    return true;
}

// ---- atoms: the runs a token is made of -------------------------------------

struct Atom {
    enum Kind { letters, digits, symbol, pictograph } kind;
    std::string_view text;  // its bytes in the token
    std::string value;      // digits: the ASCII digits
};

// Each character either extends the last atom or starts a new one; a symbol always starts its own.
// "v1.3" gives letters, digits, symbol, digits. The atoms lie side by side and cover the core
// without gaps, and their text views point into it, so the string behind core must outlive them.
std::vector<Atom> atomsOf(std::string_view core) {
    std::vector<Atom> atoms;
    std::size_t i = 0;
    while (i < core.size()) {
        const std::size_t start = i;
        const UChar32 c = decodeAt(core, i);
        if (const int d = digitValue(c); d >= 0) {
            if (atoms.empty() || atoms.back().kind != Atom::digits)
                atoms.push_back({Atom::digits, core.substr(start, 0), {}});
            // Digits of any script are stored as ASCII here, so the number code compares and
            // converts value without looking at the script. The text view keeps the original
            // bytes.
            atoms.back().value += char('0' + d);
        } else if (isLetter(c) || (c == '\'' && !atoms.empty() && atoms.back().kind == Atom::letters &&
                                   i < core.size() && isLetter(static_cast<unsigned char>(core[i])))) {
            if (atoms.empty() || atoms.back().kind != Atom::letters)
                atoms.push_back({Atom::letters, core.substr(start, 0), {}});
        } else if (isPictograph(c) ||
                   (isPictographPart(c) && !atoms.empty() && atoms.back().kind == Atom::pictograph)) {
            // A joiner or a second regional indicator continues the sequence.
            const bool continues = !atoms.empty() && atoms.back().kind == Atom::pictograph &&
                                   (isPictographPart(c) || atoms.back().text.ends_with("\u200D") ||
                                    (isRegionalIndicator(c) && atoms.back().text.size() == 4));
            // Regional indicators are paired by size, each being 4 bytes in UTF-8. In a row of
            // four, the second finds a size of 4 and joins the first; the third finds 8 and starts
            // the next flag.
            if (!continues) atoms.push_back({Atom::pictograph, core.substr(start, 0), {}});
        } else {
            atoms.push_back({Atom::symbol, core.substr(start, 0), {}});
        }
        Atom& a = atoms.back();
        // A new atom is pushed with an empty view at its start; this stretches the last atom up to
        // i, whether it is new or continued.
        a.text = std::string_view(a.text.data(), static_cast<std::size_t>(core.data() + i - a.text.data()));
    }
    return atoms;
}

bool isSymbol(const Atom& a, std::string_view s) { return a.kind == Atom::symbol && a.text == s; }
// The ASCII hyphen is both a dash and a minus. Its place decides: TokenReader::number takes it as
// a minus before the digits and as a dash after them.
bool isDash(const Atom& a) { return isSymbol(a, "-") || isSymbol(a, "\u2013") || isSymbol(a, "\u2014"); }
bool isMinus(const Atom& a) { return isSymbol(a, "-") || isSymbol(a, "\u2212"); }

// ---- what the reader says -----------------------------------------------------

void sayWords(const Words& words, std::vector<Word>& out) {
    // Place and length are left at 0 here; ClauseReader::readToken fills them in for all words of
    // the token at once.
    for (std::string_view w : words) out.push_back({std::string(w), false, 0, 0});
}

// A number sign such as "½" or "③": its value; false for any other character.
bool sayNumberSign(std::string_view sign, std::vector<Word>& out) {
    std::size_t i = 0;
    const UChar32 c = decodeAt(sign, i);
    const double v = u_getNumericValue(c);
    // Text of more than one character is refused, as are negative values. The upper bound keeps
    // the products below well within a 64-bit integer.
    if (i != sign.size() || v == U_NO_NUMERIC_VALUE || v < 0 || v > 1e15) return false;
    Words w;
    // Looks for the smallest denominator up to 16 that makes the value whole, with a tolerance for
    // rounding. "½" is 0.5: times 1 is not whole, times 2 is 1, so it reads as one over two. "⅔"
    // stops at 3 with a top of 2 and takes the plural, and "③" is whole at once.
    for (std::uint64_t d = 1; d <= 16; ++d) {
        const double n = v * double(d);
        if (n - double(std::uint64_t(n + 0.5)) > 1e-9 || double(std::uint64_t(n + 0.5)) - n > 1e-9) continue;
        const auto top = std::uint64_t(n + 0.5);
        NumberWords::cardinal(top, w);
        if (d > 1) NumberWords::denominator(d, top != 1, w);
        sayWords(w, out);
        return true;
    }
    return false;
}

// ---- numbers --------------------------------------------------------------

// A number as written: digits, with groups of thousands and a fraction.
struct Plain {
    std::string integer;   // ASCII digits, separators removed; empty in ".5"
    std::string fraction;  // the digits after the point
    bool hasFraction = false;
    bool grouped = false;
    std::size_t next = 0;  // the atom after it

    // Both ".5" and "1.5" fail this test, so a number with a fraction is kept out of the readings
    // as a time, date or year.
    bool isInteger() const { return !hasFraction && !integer.empty(); }
    bool isOne() const { return integer == "1" && !hasFraction; }
    std::optional<std::uint64_t> value() const { return hasFraction ? std::nullopt : NumberWords::value(integer); }
};

// Returns nothing when no number starts at atom k. A point with digits behind it counts as a
// start, which lets ".5" through.
std::optional<Plain> plainAt(const std::vector<Atom>& a, std::size_t k) {
    Plain p;
    if (k < a.size() && a[k].kind == Atom::digits) {
        p.integer = a[k].value;
        p.next = k + 1;
        // Groups of three after commas: "1,234,567".
        std::size_t j = p.next;
        // The size test matters for the first group alone: at most three digits may stand before
        // the first comma, so "1234,567" is not joined. Once grouped is set the test always holds.
        // "1,234,567" grows from 1 to 1234 to 1234567 and next ends at 5.
        while (p.integer.size() <= 3 + (p.grouped ? p.integer.size() : 0) && j + 1 < a.size() && isSymbol(a[j], ",") &&
               a[j + 1].kind == Atom::digits && a[j + 1].value.size() == 3) {
            p.integer += a[j + 1].value;
            p.grouped = true;
            j += 2;
        }
        p.next = j;
    } else if (!(k + 1 < a.size() && isSymbol(a[k], ".") && a[k + 1].kind == Atom::digits)) {
        return std::nullopt;
    } else {
        // next stays on the point, so the fraction step below reads ".5" with an empty integer.
        p.next = k;
    }
    // Takes one fraction only. In "1.3.0" next stops at the second point, by which number
    // recognises a version.
    if (p.next + 1 < a.size() && isSymbol(a[p.next], ".") && a[p.next + 1].kind == Atom::digits) {
        p.fraction = a[p.next + 1].value;
        p.hasFraction = true;
        p.next += 2;
    }
    return p;
}

void sayPlain(const Plain& p, Words& w) {
    if (!p.integer.empty()) NumberWords::integer(p.integer, w);
    if (p.hasFraction) NumberWords::fraction(p.fraction, w);
}

// What a token was, as far as the next token of its clause cares.
struct Seen {
    std::string lower;          // its core in lower case
    bool capitalized = false;   // a word such as "Henry": a capital, then lower case
    bool first = true;          // it began its clause
    bool dayOfMonth = false;    // a day after a month: "January 5"
    // Three states: empty when the token was not a plain number, true for one, false for other
    // numbers. The next token picks a unit's singular or plural by it.
    std::optional<bool> count;  // it ended in a plain number: whether that is one
    bool hour = false;          // a time or a number that can be an hour, for "am"
};

const char* monthName(std::uint64_t m) {
    static constexpr const char* names[] = {"january", "february", "march",     "april",   "may",      "june",
                                            "july",    "august",   "september", "october", "november", "december"};
    // m must lie between 1 and 12; the callers test the month before they ask for its name.
    return names[m - 1];
}

class TokenReader {
public:
    // Keeps references and views, so atoms, core, previous, nextLower and out must outlive the
    // reader. The atoms must have been cut from this very core, because offsets are found by
    // subtracting their addresses.
    TokenReader(const std::vector<Atom>& atoms, std::string_view core, const Seen& previous, bool bracketed,
                std::string_view nextLower, std::vector<Word>& out)
        : a(atoms), core(core), prev(previous), bracketed(bracketed), nextLower(nextLower), out(out) {}

    // Reads every atom; what the token was goes to seen.
    void read(Seen& seen);
    // Whether the next token was read with this one: "$4.2 billion".
    bool tookNext() const { return tookNextToken; }

private:
    // Returns k itself when no number starts there, and has then said nothing; read relies on this
    // to handle the atom by its kind. Otherwise the result lies beyond k.
    std::size_t number(std::size_t k, Seen& seen);
    // Tells whether rest was recognised in full. w holds the number's words that are not yet in
    // out, so a branch that writes to out itself must first move w there and empty it, or the
    // words would change order.
    bool suffix(std::string_view rest, const Plain& last, const ReadingTables::Currency* money, Words& w,
                bool& moneySaid);
    void sayMoney(const Plain& p, const ReadingTables::Currency& c, std::optional<std::string_view> scale, Words& w);
    bool yearContext() const;

    const std::vector<Atom>& a;
    std::string_view core;
    const Seen& prev;
    bool bracketed;
    std::string_view nextLower;
    std::vector<Word>& out;
    bool tookNextToken = false;
};

// Without one of these hints a lone "1999" is read as a quantity. "(1999)" and the 2024 of
// "January 5, 2024" are read as years.
bool TokenReader::yearContext() const { return bracketed || prev.dayOfMonth || ReadingTables::isYearWord(prev.lower); }

void TokenReader::sayMoney(const Plain& p, const ReadingTables::Currency& c, std::optional<std::string_view> scale,
                           Words& w) {
    // The fraction is read as minor units when it has one or two digits, the currency has such
    // units and no scale follows. "$4.123" and "$4.2 billion" are therefore read as decimals.
    const bool cents = !scale && p.hasFraction && !c.minorPlural.empty() && p.fraction.size() <= 2;
    if (!cents) {
        sayPlain(p, w);
        if (scale) w.push_back(*scale);
        // A scale forces the plural even after a one, as in "$1 million".
        w.push_back(p.isOne() && !scale ? c.singular : c.plural);
        return;
    }
    // A single digit means tenths, so "$4.5" is padded to 50 minor units and not read as 5.
    const std::string minor = p.fraction.size() == 1 ? p.fraction + "0" : p.fraction;
    const std::uint64_t minorValue = NumberWords::value(minor).value_or(0);
    const bool major = !p.integer.empty() && p.integer != "0";
    if (major) {
        NumberWords::integer(p.integer, w);
        w.push_back(p.integer == "1" ? c.singular : c.plural);
    }
    // "$4.00" leaves the minor part out and "$0.50" leaves the major part out. "$0.00" has no
    // major part to say, so the zero is said in minor units and the amount never falls silent.
    if (minorValue != 0 || !major) {
        if (major) w.push_back("and");
        NumberWords::cardinal(minorValue, w);
        w.push_back(minorValue == 1 ? c.minorSingular : c.minorPlural);
    }
}

// The readings of what may follow a number directly: an ordinal's ending,
// am or pm, a unit, a currency sign, a decade's s.
bool TokenReader::suffix(std::string_view rest, const Plain& last, const ReadingTables::Currency* money, Words& w,
                         bool& moneySaid) {
    // The number's words are already in w, so for "5th" it is enough to turn the last one into its
    // ordinal.
    if (last.isInteger() && ReadingTables::isOrdinalSuffix(rest)) {
        NumberWords::ordinalizeLast(w);
        return true;
    }
    if (const auto half = ReadingTables::dayHalf(rest); half && last.isInteger()) {
        sayWords(w, out);
        w.clear();
        sayReading(*half, out);
        return true;
    }
    if (const auto* c = ReadingTables::currency(rest); c && !money) {
        // sayMoney says the number again with the currency's name in its place, so the words
        // gathered before must go.
        w.clear();
        sayMoney(last, *c, std::nullopt, w);
        moneySaid = true;
        return true;
    }
    if (const auto* unit = ReadingTables::unit(rest, false)) {
        // sayReading writes straight to out, so the number has to be there before its unit.
        sayWords(w, out);
        w.clear();
        sayReading(last.isOne() ? unit->singular : unit->plural, out);
        return true;
    }
    return false;
}

// A number and all that belongs to it, from atom k; the atom after it.
std::size_t TokenReader::number(std::size_t k, Seen& seen) {
    Words w;
    // Kept as the answer for "no number here", and for the decade test further down, which looks
    // at the atom before it.
    const std::size_t start = k;
    // Signs and marks before it: "-5", "~5", "#1", "$5", "-$5", "$-5"; not
    // after letters or digits, where a dash only parts them ("COVID-19").
    if (a[k].kind == Atom::symbol && k > 0 && a[k - 1].kind != Atom::symbol) return start;
    bool minus = false, plus = false, about = false, hash = false;
    const ReadingTables::Currency* money = nullptr;
    // Takes each kind of sign once, in any order. A repeated sign or any other symbol ends the
    // run; unless a number starts right there, the function gives up and read handles the first
    // symbol alone.
    for (; k < a.size() && a[k].kind == Atom::symbol; ++k) {
        if (isMinus(a[k]) && !minus)
            minus = true;
        else if (isSymbol(a[k], "+") && !plus)
            plus = true;
        else if ((isSymbol(a[k], "~") || isSymbol(a[k], "\u2248")) && !about)
            about = true;
        else if (isSymbol(a[k], "#") && !hash)
            hash = true;
        else if (const auto* c = ReadingTables::currency(a[k].text); c && !money)
            money = c;
        else
            break;
    }
    std::optional<Plain> p = plainAt(a, k);
    if (!p) return start;
    if (about) w.push_back("about");
    if (minus) w.push_back("minus");
    if (plus) w.push_back("plus");
    if (hash) w.push_back("number");
    // A sign or a currency rules out the readings as a time, a year, a telephone number or a day
    // of the month: "$1999" is an amount.
    const bool signedNumber = minus || plus || money;
    k = p->next;
    // The number that a suffix, unit or currency belongs to. After a range or dimensions it is the
    // second one, so "1-2kg" takes the unit's form from the 2.
    Plain last = *p;
    bool plain = true;  // nothing but the number itself
    const auto at = [&](std::size_t j) -> const Atom* { return j < a.size() ? &a[j] : nullptr; };
    const auto isDigits = [&](std::size_t j, std::size_t length = 0) {
        return j < a.size() && a[j].kind == Atom::digits && (length == 0 || a[j].value.size() == length);
    };
    // A value that does not convert gives 0. The atom at j must exist, so callers test isDigits
    // first.
    const auto value = [&](std::size_t j) { return NumberWords::value(a[j].value).value_or(0); };

    if (p->isInteger() && !p->grouped && !signedNumber && p->integer.size() <= 2 && at(k) && isSymbol(*at(k), ":") &&
        isDigits(k + 1)) {
        // A time, "10:45", "9:05:30"; else a ratio, "16:9".
        const std::uint64_t hour = *p->value(), minutes = value(k + 1);
        // Two digits of minutes are required, so "16:9" falls through to the ratio, as does
        // "16:90" with its minutes above 59.
        if (hour <= 24 && a[k + 1].value.size() == 2 && minutes <= 59) {
            NumberWords::cardinal(hour, w);
            std::size_t j = k + 2;
            const bool seconds = at(j) && isSymbol(*at(j), ":") && isDigits(j + 1, 2);
            const std::string_view rest = core.substr(
                static_cast<std::size_t>((seconds ? a[j + 1].text.end() : a[k + 1].text.end()) - core.begin()));
            if (minutes == 0 && !seconds) {
                // "14:00" fourteen hundred, "9:00" nine o'clock, "9:00 pm" nine p m.
                if (hour == 0 || hour > 12)
                    w.push_back("hundred");
                else if (!ReadingTables::dayHalf(rest) && !ReadingTables::dayHalf(nextLower))
                    w.push_back("o'clock");
            } else {
                // "9:05" is said as nine oh five.
                if (minutes < 10) w.push_back("oh");
                NumberWords::cardinal(minutes, w);
            }
            // Seconds of 00 are not said, but j still moves past them below.
            if (seconds && value(j + 1) != 0) {
                w.push_back("and");
                NumberWords::cardinal(value(j + 1), w);
                w.push_back(value(j + 1) == 1 ? "second" : "seconds");
            }
            if (seconds) j += 2;
            sayWords(w, out);
            w.clear();
            if (const auto half = ReadingTables::dayHalf(rest)) {
                sayReading(*half, out);
                // The am or pm was the whole rest of the token, so nothing is left to read.
                return a.size();
            }
            // Lets the next token be read as am or pm, as in "9:05 pm".
            seen.hour = true;
            return j;
        }
        NumberWords::integer(p->integer, w);
        w.push_back("to");
        NumberWords::integer(a[k + 1].value, w);
        sayWords(w, out);
        return k + 2;
    }

    if (p->isInteger() && !p->grouped && p->integer.size() == 4 && at(k) && isDash(*at(k)) && isDigits(k + 1, 2) &&
        at(k + 2) && isDash(*at(k + 2)) && isDigits(k + 3, 2) && value(k + 1) >= 1 && value(k + 1) <= 12 &&
        value(k + 3) >= 1 && value(k + 3) <= 31) {
        // An ISO date: 2024-01-15.
        w.push_back(monthName(value(k + 1)));
        // This reading has to come before the dashes are counted below: "2024-01-15" also looks
        // like three groups of a telephone number and would be read digit by digit.
        NumberWords::ordinal(value(k + 3), w);
        NumberWords::year(*p->value(), w);
        sayWords(w, out);
        return k + 4;
    }

    if (!p->isInteger() && at(k) && isSymbol(*at(k), "/") && isDigits(k + 1)) {
        // "4.5/5"
        sayPlain(*p, w);
        w.push_back("slash");
        NumberWords::integer(a[k + 1].value, w);
        sayWords(w, out);
        return k + 2;
    }
    if (p->isInteger() && !p->grouped && at(k) && isSymbol(*at(k), "/") && isDigits(k + 1)) {
        const std::uint64_t top = *p->value(), bottom = value(k + 1);
        if (at(k + 2) && isSymbol(*at(k + 2), "/") && isDigits(k + 3) && top >= 1 && bottom >= 1 &&
            (a[k + 3].value.size() == 4 || a[k + 3].value.size() == 2)) {
            // A date: month first, unless the first cannot be a month.
            const std::uint64_t month = top <= 12 ? top : bottom, day = top <= 12 ? bottom : top;
            // "1/15/2024" gives month 1 and day 15, and "15/1/2024" gives the same after the swap.
            // "15/20/2024" fits neither order and goes on to the readings below.
            if (month <= 12 && day <= 31) {
                w.push_back(monthName(month));
                NumberWords::ordinal(day, w);
                const std::uint64_t y = value(k + 3);
                // Two-digit years belong to the 2000s: 24 becomes 2024.
                NumberWords::year(a[k + 3].value.size() == 2 ? 2000 + y : y, w);
                sayWords(w, out);
                return k + 4;
            }
        }
        NumberWords::cardinal(top, w);
        if (ReadingTables::isCounted(prev.lower)) {
            // "Step 2/5": two of five.
            w.push_back("of");
            NumberWords::integer(a[k + 1].value, w);
            sayWords(w, out);
            return k + 2;
        }
        // Only a top smaller than the bottom and a common denominator make a fraction: "3/4" is
        // one, while "24/7" and "9/11" are read with "slash". A bottom too large to convert is 0
        // here and takes the slash as well.
        const bool fraction = top < bottom && bottom >= 2 &&
                              (bottom <= 10 || bottom == 16 || bottom == 32 || bottom == 64 || bottom == 100);
        if (fraction)
            NumberWords::denominator(bottom, top != 1, w);
        else {
            w.push_back("slash");
            NumberWords::integer(a[k + 1].value, w);
        }
        sayWords(w, out);
        return k + 2;
    }

    // plainAt has taken the first two parts as a decimal, but nothing is said yet. For "1.10.2"
    // the fraction's digits are now read as an integer, ten, where a decimal would be read as a
    // fraction.
    if (p->hasFraction && at(k) && isSymbol(*at(k), ".") && isDigits(k + 1)) {
        // A version: 1.3.0, every part a number.
        if (!p->integer.empty()) NumberWords::integer(p->integer, w);
        w.push_back("point");
        NumberWords::integer(p->fraction, w);
        while (at(k) && isSymbol(*at(k), ".") && isDigits(k + 1)) {
            w.push_back("point");
            NumberWords::integer(a[k + 1].value, w);
            k += 2;
        }
        sayWords(w, out);
        return k;
    }

    // Marks a possible year only. A single number is read as one with a hint from yearContext or
    // an s behind it; a range is when both ends qualify.
    const bool year = p->isInteger() && !p->grouped && !signedNumber && p->integer.size() == 4 && *p->value() >= 1100 &&
                      *p->value() <= 2099;
    // Numbers joined by dashes: a telephone number's groups of digits, or a range.
    std::size_t groups = 0;
    while (at(k + 2 * groups) && isDash(*at(k + 2 * groups)) && isDigits(k + 2 * groups + 1)) ++groups;
    // Two or more dashes, or three digits and then four, make a telephone number: "800-555-1234"
    // and "555-1234". This must precede the range, which would take "555-1234" as 555 to 1234.
    if (p->isInteger() && !p->grouped && !signedNumber &&
        (groups >= 2 || (groups == 1 && p->integer.size() == 3 && a[k + 1].value.size() == 4))) {
        NumberWords::digits(p->integer, w);
        for (std::size_t g = 0; g < groups; ++g) NumberWords::digits(a[k + 2 * g + 1].value, w);
        sayWords(w, out);
        return k + 2 * groups;
    }
    std::optional<Plain> second;
    // Parsed anew with plainAt, so the far end of a range may have a fraction or thousands:
    // "1.5-2.5".
    if (groups == 1) second = plainAt(a, k + 1);
    if (second) {
        const auto v1 = p->value(), v2 = second->value();
        // Both ends must look like years: "1939-1945" does, while "1500-20000" is read as two
        // quantities.
        const bool years = year && v2 && second->integer.size() == 4 && *v2 >= 1100 && *v2 <= 2099;
        if (years) {
            NumberWords::year(*v1, w);
            w.push_back("to");
            NumberWords::year(*v2, w);
        } else {
            sayPlain(*p, w);
            // "10-20" ten to twenty; "20-10", a score, twenty ten.
            if (!(v1 && v2) || *v1 <= *v2) w.push_back("to");
            sayPlain(*second, w);
        }
        last = *second;
        k = second->next;
        // With this cleared seen.count stays unset, so the next token does not treat the range as
        // a single count.
        plain = false;
    } else if (at(k) &&
               (isSymbol(*at(k), "\u00D7") ||
                (at(k)->kind == Atom::letters && (at(k)->text == "x" || at(k)->text == "X"))) &&
               plainAt(a, k + 1)) {
        // Dimensions: 1920x1080.
        second = plainAt(a, k + 1);
        sayPlain(*p, w);
        w.push_back("by");
        sayPlain(*second, w);
        last = *second;
        k = second->next;
        plain = false;
    } else if (year && (yearContext() || (k + 1 == a.size() && a[k].text == "s"))) {
        // "1990s" comes here by its s alone, with no other hint; the decade step below then puts
        // the last word into the plural.
        NumberWords::year(*p->value(), w);
    } else if (ReadingTables::isMonth(prev.lower) && p->isInteger() && !signedNumber && p->value() &&
               *p->value() >= 1 && *p->value() <= 31) {
        // "January 5": the fifth.
        NumberWords::cardinal(*p->value(), w);
        // Done here only if the number is the whole token. In "January 5th" the ending is still to
        // come, and suffix makes the ordinal then.
        if (k == a.size()) NumberWords::ordinalizeLast(w);
        // Lets a four-digit number in the next token be read as the year of the date.
        seen.dayOfMonth = true;
    } else {
        sayPlain(*p, w);
    }

    // What follows the number in the token.
    const std::string_view rest =
        k < a.size() ? core.substr(static_cast<std::size_t>(a[k].text.begin() - core.begin())) : "";
    bool moneySaid = false;
    if (money) {
        std::optional<std::string_view> scale;
        if (const auto m = ReadingTables::multiplier(rest)) {
            scale = *m;
            // The multiplier was all that was left of the token.
            k = a.size();
        } else if (k == a.size() && ReadingTables::isScale(nextLower)) {
            // The scale must be said before the currency's name, so the next token is read here,
            // and tookNext makes ClauseReader skip it.
            scale = nextLower;
            tookNextToken = true;
        }
        // Money is built afresh, since the currency's name may fall between the whole part and the
        // fraction, where the words gathered so far have no room for it.
        w.clear();
        if (minus) w.push_back("minus");
        if (second) {
            // "$10-20": the sign reads after the range.
            sayPlain(*p, w);
            w.push_back("to");
        }
        sayMoney(last, *money, scale, w);
        moneySaid = true;
    } else if (!rest.empty()) {
        // Two forms of decade: a possible year ending in 0, "1990s", and two digits after an
        // apostrophe, "'80s". Any other s is left to suffix.
        const bool decade = rest == "s" && p->isInteger() && !second &&
                            ((year && p->integer.back() == '0') ||
                             (start > 0 && isSymbol(a[start - 1], "'") && p->integer.size() == 2));
        // The rest of the token is tried as one suffix before its first atom alone, so a unit made
        // of several atoms is not cut short. Atoms that fit neither way are left for read.
        if (decade && NumberWords::pluralizeLast(w))
            k = a.size();
        else if (suffix(rest, last, nullptr, w, moneySaid))
            k = a.size();
        else if (const Atom* next = at(k); next && suffix(next->text, last, nullptr, w, moneySaid))
            ++k;
    }
    // w is empty when suffix has already moved the number to out.
    if (!w.empty()) sayWords(w, out);
    if (plain && !moneySaid && k == a.size() && rest.empty()) {
        // Set only when the number is all that ends the token, so that "5" prepares for a
        // following "kg" but "5th" does not.
        seen.count = last.isOne();
        // A number too large to convert becomes 99 here and so fails as an hour.
        seen.hour = last.isInteger() && last.value().value_or(99) <= 12;
    }
    return k;
}

void TokenReader::read(Seen& seen) {
    for (std::size_t k = 0; k < a.size();) {
        const Atom& atom = a[k];
        const bool alone = a.size() == 1;
        // number gets the first try at each atom, even at a symbol, because signs, currency signs
        // and a leading point belong to the number behind them.
        if (const std::size_t next = number(k, seen); next > k) {
            k = next;
            continue;
        }
        switch (atom.kind) {
        case Atom::letters: {
            // "v1.3.0": a version.
            if ((atom.text == "v" || atom.text == "V") && k + 1 < a.size() && a[k + 1].kind == Atom::digits) {
                // Only the v is replaced; the next round of the loop reads the digits behind it as
                // a number.
                out.push_back({"version", false, 0, 0});
                break;
            }
            // A file name's extension: the letters after its last full stop.
            if (k >= 2 && k + 1 == a.size() && isSymbol(a[k - 1], ".") && a[k - 2].kind != Atom::symbol)
                if (const auto reading = ReadingTables::extension(asciiLower(atom.text))) {
                    sayReading(*reading, out);
                    break;
                }
            sayLetters(atom.text, !alone, out);
            break;
        }
        case Atom::digits:  // digits that did not make a number: none
            break;
        case Atom::pictograph:
            sayPictograph(atom.text, out);
            break;
        case Atom::symbol: {
            // A full stop between words: a domain or a file name.
            const bool between =
                k > 0 && k + 1 < a.size() && a[k - 1].kind != Atom::symbol && a[k + 1].kind != Atom::symbol;
            // The first reading that fits ends the chain, and a symbol that none fits stays
            // silent. sayNumberSign speaks while its condition is tested, which is why its branch
            // is empty. An underscore at the edge of a token gets no symbol word.
            if (between && atom.text == ".") {
                out.push_back({"dot", false, 0, 0});
            } else if (sayNumberSign(atom.text, out)) {
            } else if (const std::string_view words = ReadingTables::symbolWord(atom.text);
                       !words.empty() && (between || alone || atom.text != "_")) {
                sayReading(words, out);
            } else if (const auto* unit = ReadingTables::unit(atom.text, true); unit && unit->alone && alone) {
                sayReading(unit->plural, out);
            }
            break;
        }
        }
        ++k;
    }
}

// An address: a URL, an e-mail address or a path, read by its parts with
// every separator named.
bool isAddress(std::string_view core) {
    // An e-mail address needs something before the @, a full stop after it and at least one
    // character behind that stop, so "@name" is not taken for one.
    const auto at = core.find('@');
    if (at != std::string_view::npos && at > 0 && core.find('.', at) != std::string_view::npos &&
        core.find('.', at) + 1 < core.size())
        return true;
    const std::string lower = asciiLower(core.substr(0, std::min<std::size_t>(core.size(), 8)));
    // A path must contain an ASCII letter, which keeps a lone "/" from being read as an address.
    return core.find("://") != std::string_view::npos || lower.starts_with("www.") ||
           ((core.starts_with("/") || core.starts_with("~/") || core.starts_with("./") || core.starts_with("../")) &&
            std::any_of(core.begin(), core.end(), [](char c) { return isAsciiLetter(static_cast<unsigned char>(c)); }));
}

void sayAddress(const std::vector<Atom>& atoms, std::vector<Word>& out) {
    // Numbers are read one by one without TokenReader, so "/2024/01/15" in a path does not become
    // a date. Pictographs are passed over.
    for (const Atom& atom : atoms) {
        if (atom.kind == Atom::letters)
            sayLetters(atom.text, false, out);
        else if (atom.kind == Atom::digits) {
            Words w;
            NumberWords::integer(atom.value, w);
            sayWords(w, out);
        } else if (atom.kind == Atom::symbol)
            sayReading(ReadingTables::separatorWord(atom.text), out);
    }
}

// Takes capitals only; small limits the digits to I, V and X. value may be written even when the
// result is false, so callers must use it only after true.
bool isRoman(std::string_view s, bool small, std::uint64_t& value) {
    const auto digit = [](char c) -> int {
        switch (c) {
        case 'I':
            return 1;
        case 'V':
            return 5;
        case 'X':
            return 10;
        case 'L':
            return 50;
        case 'C':
            return 100;
        case 'D':
            return 500;
        case 'M':
            return 1000;
        default:
            return 0;
        }
    };
    if (s.empty()) return false;
    int total = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int d = digit(s[i]);
        if (!d || (small && d > 10)) return false;
        // A digit before a larger one is subtracted: "XIV" is 10 - 1 + 5 = 14.
        total += (i + 1 < s.size() && digit(s[i + 1]) > d) ? -d : d;
    }
    // Only the numeral's usual spelling: it must read back the same.
    static constexpr std::pair<int, std::string_view> parts[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    // Spells the total again from the largest part down. 14 gives X and IV, the same as the input,
    // while "IIII" adds up to 4, comes back as "IV" and is refused.
    std::string canonical;
    for (int rest = total; const auto& [v, text] : parts)
        for (; rest >= v; rest -= v) canonical += text;
    value = std::uint64_t(total);
    return total > 0 && canonical == s;
}

class ClauseReader {
public:
    // Serves one clause: parse makes a new reader each time, so no context crosses a clause end.
    // The out vector must be empty when read starts, since read finds the clause's beginning by
    // its first word.
    ClauseReader(const CleanText& text, std::vector<Word>& out) : m_text(text), m_out(out) {}
    // Reads the tokens of one clause; where the token of its first word begins.
    std::size_t read(const std::vector<Token>& tokens);

private:
    void readToken(const std::vector<Token>& tokens, std::size_t i);
    bool readWhole(const Token& token, std::string_view core, const Token* next, Seen& seen);
    std::string_view coreOf(const Token& t) const { return m_text.text().substr(t.coreBegin, t.coreEnd - t.coreBegin); }

    const CleanText& m_text;
    std::vector<Word>& m_out;
    Seen m_prev;
    // Words of the token in hand, without their places; readToken completes them and moves them to
    // m_out.
    std::vector<Word> m_words;
    const ReadingTables::Currency* m_pendingMoney = nullptr;  // "€ 5": a sign read with the number after it
    // Where that sign begins, so that the words of the amount cover it too.
    std::size_t m_pendingBegin = 0;
    bool m_skipNext = false;  // the next token was read with this one: "$4.2 billion"
};

// Readings of a token as a whole, which may depend on the tokens around it.
bool ClauseReader::readWhole(const Token& token, std::string_view core, const Token* next, Seen& seen) {
    // Returns true when the token is dealt with, which includes a currency sign held back for the
    // next token. The order of the tests counts: an abbreviation such as "e.g." gets its own
    // reading before the initialism test could take it as letters.
    const std::string lower = asciiLower(core);
    const std::string_view text = m_text.text();
    const bool stop = token.coreEnd < token.end && text[token.coreEnd] == '.';
    if (const auto* abbreviation = ReadingTables::abbreviation(stop ? lower + "." : lower);
        abbreviation && (stop || abbreviation->form.back() != '.')) {
        // The other reading needs a capitalised word before it that did not open the clause, since
        // a word there may have its capital merely from its position.
        const bool afterName = !m_prev.first && m_prev.capitalized && !abbreviation->afterName.empty();
        sayReading(afterName ? abbreviation->afterName : abbreviation->reading, m_words);
        return true;
    }
    if (isInitialism(core)) {
        std::string letters;
        // Every second byte is a letter: "U.S" becomes "us", pushed with the flag that ordinary
        // words leave false.
        for (std::size_t i = 0; i < core.size(); i += 2) letters += core[i];
        m_words.push_back({asciiLower(letters), true, 0, 0});
        return true;
    }
    if (m_prev.count) {
        // A unit or a currency after a number: "5 kg", "5 €".
        const bool one = *m_prev.count;
        // Units and currencies are looked up as written, not in lower case as the abbreviations
        // are.
        if (const auto* unit = ReadingTables::unit(core, true)) {
            sayReading(one ? unit->singular : unit->plural, m_words);
            return true;
        }
        if (const auto* c = ReadingTables::currency(core)) {
            sayReading(one ? c->singular : c->plural, m_words);
            return true;
        }
    }
    if (m_prev.hour)
        if (const auto half = ReadingTables::dayHalf(stop ? lower + "." : lower)) {
            sayReading(*half, m_words);
            return true;
        }
    std::uint64_t roman = 0;
    if (ReadingTables::isChapterWord(m_prev.lower) && isRoman(core, false, roman)) {
        Words w;
        NumberWords::cardinal(roman, w);
        sayWords(w, m_words);
        return true;
    }
    // "Henry VIII" becomes Henry the eighth. At least two characters are needed, so a single "I"
    // after a name is not taken for a numeral, and the limit of 39 keeps to small ordinals.
    if (m_prev.capitalized && core.size() >= 2 && isRoman(core, true, roman) && roman <= 39) {
        Words w{"the"};
        NumberWords::ordinal(roman, w);
        sayWords(w, m_words);
        return true;
    }
    if (const auto* unit = ReadingTables::unit(core, true); unit && unit->alone) {
        sayReading(unit->plural, m_words);
        return true;
    }
    if (const auto* c = ReadingTables::currency(core)) {
        // "€ 5": the sign is read with the number that follows it.
        const std::string_view after = next ? coreOf(*next) : std::string_view();
        if (!after.empty() && isAsciiDigit(static_cast<unsigned char>(after[0]))) {
            m_pendingMoney = c;
            m_pendingBegin = token.coreBegin;
        } else {
            sayReading(c->plural, m_words);
        }
        // Passes the earlier context on as if the sign were not there, so the number after it
        // still sees the word before.
        seen = m_prev;
        return true;
    }
    if (isAddress(core)) {
        sayAddress(atomsOf(core), m_words);
        return true;
    }
    return false;
}

void ClauseReader::readToken(const std::vector<Token>& tokens, std::size_t i) {
    const Token& token = tokens[i];
    const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
    const std::string_view core = coreOf(token);
    Seen seen;
    seen.first = i == 0;
    seen.lower = asciiLower(core);
    // Tests ASCII case byte by byte: "Henry" qualifies, while "USA" and a single capital do not.
    seen.capitalized = core.size() >= 2 && isUpper(core[0]) &&
                       std::all_of(core.begin() + 1, core.end(), [](char c) { return isLower(c); });
    m_words.clear();
    std::size_t spanBegin = token.coreBegin;
    if (!core.empty() && !readWhole(token, core, next, seen)) {
        const std::string nextLower = next ? asciiLower(coreOf(*next)) : std::string();
        // Declared outside the block below because text, and through it the atoms, may point into
        // it until the token is read.
        std::string joined;
        std::string_view text = core;
        if (const ReadingTables::Currency* c = std::exchange(m_pendingMoney, nullptr)) {
            // The sign of the token before reads as if it stood here.
            joined = std::string(c->sign) + std::string(core);
            // "€ 5" is now read as "€5", so TokenReader needs no special case for the blank.
            text = joined;
            spanBegin = m_pendingBegin;
        }
        const std::vector<Atom> atoms = atomsOf(text);
        TokenReader reader(atoms, text, m_prev, token.bracketed, nextLower, m_words);
        reader.read(seen);
        m_skipNext = reader.tookNext();
    }
    const std::size_t at = m_text.sourceBegin(spanBegin);
    const std::size_t end = m_text.sourceEnd(token.coreEnd);
    // Words from one token share one span of the input, given in offsets of the original text and
    // not of the cleaned one.
    for (Word& w : m_words) {
        w.at = at;
        w.length = end - at;
        m_out.push_back(std::move(w));
    }
    // Comes last, because readWhole and TokenReader use m_prev as the token before while this one
    // is read.
    m_prev = std::move(seen);
}

std::size_t ClauseReader::read(const std::vector<Token>& tokens) {
    std::size_t beginAt = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // A token read along with the one before it adds no words and leaves m_prev as it is.
        if (std::exchange(m_skipNext, false)) continue;
        const std::size_t before = m_out.size();
        readToken(tokens, i);
        // True for the first token that gives words. The token's begin takes in an opening bracket
        // or quote; the word's own place may be earlier still, when a currency sign stood in the
        // token before. With no words the result stays 0.
        if (before == 0 && !m_out.empty()) beginAt = std::min(m_text.sourceBegin(tokens[i].begin), m_out.front().at);
    }
    return beginAt;
}

// ---- clauses --------------------------------------------------------------

// A comma after the day of "January 5, 2024" keeps the date in one clause.
bool keepsOpen(const std::vector<Token>& tokens, std::string_view text) {
    // tokens must not be empty; parse calls this right after adding one.
    const Token& token = tokens.back();
    // The comma has to stand directly after the number, so "January (5), 2024" does close.
    if (token.close != ',' || tokens.size() < 2 || text[token.coreEnd] != ',') return false;
    const Token& month = tokens[tokens.size() - 2];
    const std::string_view core = text.substr(token.coreBegin, token.coreEnd - token.coreBegin);
    const auto day = NumberWords::value(core);
    return day && *day >= 1 && *day <= 31 &&
           ReadingTables::isMonth(asciiLower(text.substr(month.coreBegin, month.coreEnd - month.coreBegin)));
}

// A part with a point of its own after a number, "1 .3 .0" (a version as
// Speech Dispatcher sends it): one, point three, point zero.
bool continuesAfterAPause(const std::vector<Token>& tokens, const Token& token, std::string_view text) {
    // Both sides must be digits around the blank: the token starts with a point and a digit, and
    // the one before it ends in a digit. An already closed token cannot be continued.
    if (tokens.empty() || tokens.back().close || token.coreEnd - token.coreBegin < 2 || text[token.coreBegin] != '.' ||
        !isAsciiDigit(static_cast<unsigned char>(text[token.coreBegin + 1])))
        return false;
    const Token& before = tokens.back();
    return before.coreEnd > before.coreBegin && isAsciiDigit(static_cast<unsigned char>(text[before.coreEnd - 1]));
}

}  // namespace

std::vector<TextNorm::Clause> parse(std::string_view input) {
    const CleanText clean(input);
    const std::string_view text = clean.text();
    std::vector<TextNorm::Clause> out;
    std::vector<Token> tokens;  // of the clause being read
    std::vector<Word> words;
    const auto close = [&](char end, std::optional<std::size_t> endAt) {
        // The words must be complete before the clause is stored, and a clause that yields none is
        // dropped.
        const std::size_t beginAt = ClauseReader(clean, words).read(tokens);
        if (!words.empty()) {
            // Taken before the words are moved away, since it may need the last of them.
            const std::size_t lastEnd = endAt.value_or(words.back().at + words.back().length);
            out.push_back({std::move(words), end, beginAt, lastEnd});
        }
        // Also needed after the move, which leaves the vector in an unspecified state, and it
        // gives the next ClauseReader the empty vector it expects.
        words.clear();
        tokens.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        if (isSpace(decodeAt(text, next))) {
            i = next;
            continue;
        }
        std::size_t end = next;
        while (end < text.size()) {
            std::size_t after = end;
            if (isSpace(decodeAt(text, after))) break;
            end = after;
        }
        Token token = makeToken(text, i, end);
        // Closes what came before while the new token is not yet in the list, so that ".3" opens a
        // clause of its own. For "1 .3 .0" this happens twice.
        if (continuesAfterAPause(tokens, token, text)) close(',', clean.sourceEnd(tokens.back().end));
        tokens.push_back(token);
        // The mark is passed by value, because close empties the list it came from.
        if (tokens.back().close && !keepsOpen(tokens, text)) close(tokens.back().close, clean.sourceEnd(end));
        i = end;
    }
    // Text that ends without a closing mark is closed with a full stop. If no tokens are left, no
    // words come out and no clause is added.
    close('.', std::nullopt);
    return out;
}

}  // namespace ListenerText

}  // namespace vantrel
