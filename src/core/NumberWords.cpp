/*
 * Spells numbers as English words by appending to a list the caller owns, so several calls in a
 * row build one phrase. Cardinals are the core: ordinals, years and most denominators first append
 * a cardinal, then may rewrite its last word through a lookup table. Text input is first turned
 * into a value, with digit-by-digit reading as the fallback when that fails or a leading zero
 * would be lost. Since rewriting looks only at the end of the list, it has to come right after the
 * words it is meant to change.
 */
#include "NumberWords.h"

#include <array>
#include <limits>

namespace vantrel {

namespace NumberWords {
namespace {

struct Scale {
    std::uint64_t value;
    std::string_view word;
};

// Largest first: cardinal() takes the first scale that fits, so another order would split numbers
// wrongly. The final 100 catches whatever its two early returns leave over.
constexpr std::array<Scale, 7> scales = {{
    {1000000000000000000ull, "quintillion"},
    {1000000000000000ull, "quadrillion"},
    {1000000000000ull, "trillion"},
    {1000000000ull, "billion"},
    {1000000ull, "million"},
    {1000ull, "thousand"},
    {100ull, "hundred"},
}};

// The key is whatever word stands last at that moment: a cardinal for the first two tables, an
// ordinal for pluralOrdinals.
struct Form {
    std::string_view word, form;
};

// Cardinal words and their ordinals; a cardinal word not listed takes "th".
constexpr Form ordinals[] = {
    {"one", "first"},
    {"two", "second"},
    {"three", "third"},
    {"five", "fifth"},
    {"eight", "eighth"},
    {"nine", "ninth"},
    {"twelve", "twelfth"},
    {"twenty", "twentieth"},
    {"thirty", "thirtieth"},
    {"forty", "fortieth"},
    {"fifty", "fiftieth"},
    {"sixty", "sixtieth"},
    {"seventy", "seventieth"},
    {"eighty", "eightieth"},
    {"ninety", "ninetieth"},
    {"zero", "zeroth"},
    {"four", "fourth"},
    {"six", "sixth"},
    {"seven", "seventh"},
    {"ten", "tenth"},
    {"eleven", "eleventh"},
    {"thirteen", "thirteenth"},
    {"fourteen", "fourteenth"},
    {"fifteen", "fifteenth"},
    {"sixteen", "sixteenth"},
    {"seventeen", "seventeenth"},
    {"eighteen", "eighteenth"},
    {"nineteen", "nineteenth"},
    {"hundred", "hundredth"},
    {"thousand", "thousandth"},
    {"million", "millionth"},
    {"billion", "billionth"},
    {"trillion", "trillionth"},
    {"quadrillion", "quadrillionth"},
    {"quintillion", "quintillionth"},
};

// Plurals of the words a decade or a count of hundreds ends in.
constexpr Form plurals[] = {
    {"ten", "tens"},        {"twenty", "twenties"},  {"thirty", "thirties"},    {"forty", "forties"},
    {"fifty", "fifties"},   {"sixty", "sixties"},    {"seventy", "seventies"},  {"eighty", "eighties"},
    {"ninety", "nineties"}, {"hundred", "hundreds"}, {"thousand", "thousands"},
};

// Ordinals as plurals, for fractions: thirds, fifths.
constexpr Form pluralOrdinals[] = {
    {"third", "thirds"},           {"fourth", "fourths"},         {"fifth", "fifths"},
    {"sixth", "sixths"},           {"seventh", "sevenths"},       {"eighth", "eighths"},
    {"ninth", "ninths"},           {"tenth", "tenths"},           {"eleventh", "elevenths"},
    {"twelfth", "twelfths"},       {"thirteenth", "thirteenths"}, {"fourteenth", "fourteenths"},
    {"fifteenth", "fifteenths"},   {"sixteenth", "sixteenths"},   {"seventeenth", "seventeenths"},
    {"eighteenth", "eighteenths"}, {"nineteenth", "nineteenths"}, {"twentieth", "twentieths"},
    {"thirtieth", "thirtieths"},   {"fortieth", "fortieths"},     {"fiftieth", "fiftieths"},
    {"sixtieth", "sixtieths"},     {"seventieth", "seventieths"}, {"eightieth", "eightieths"},
    {"ninetieth", "ninetieths"},   {"hundredth", "hundredths"},   {"thousandth", "thousandths"},
    {"millionth", "millionths"},
};

template <std::size_t N>
std::optional<std::string_view> lookUp(const Form (&table)[N], std::string_view word) {
    for (const Form& f : table)
        if (f.word == word) return f.form;
    return std::nullopt;
}

// Two digits after a year's first two, as in "nineteen oh five".
void pairWords(std::uint64_t n, Words& out) {
    // Expects 1 to 99; year() handles 0 itself, which would come out here as "oh zero".
    if (n < 10) out.push_back("oh");
    cardinal(n, out);
}

}  // namespace

std::optional<std::uint64_t> value(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, as unsigned overflow would wrap silently. With n at
        // 1844674407370955161, a next digit of 5 just fits and 6 is refused.
        if (n > (max - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

void cardinal(std::uint64_t n, Words& out) {
    if (n <= 19) {
        out.push_back(ones[n]);
        return;
    }
    if (n <= 99) {
        // n is at least 20 here, so the two blank entries of tens are never reached.
        out.push_back(tens[n / 10]);
        if (n % 10 != 0) out.push_back(ones[n % 10]);
        return;
    }
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        // The count of a scale is itself a cardinal: 234567 gives 234 before "thousand", then 567
        // is read from the remainder. Both parts are smaller than n, so the recursion ends.
        cardinal(n / scale.value, out);
        out.push_back(scale.word);
        if (n % scale.value != 0) cardinal(n % scale.value, out);
        return;
    }
}

// Characters other than digits are skipped, and empty text adds nothing.
void digits(std::string_view digits, Words& out) {
    for (char c : digits)
        if (c >= '0' && c <= '9') out.push_back(ones[static_cast<std::size_t>(c - '0')]);
}

void integer(std::string_view text, Words& out) {
    const std::optional<std::uint64_t> n = value(text);
    // A lone "0" still reads as zero. Testing n first also keeps text[0] from being read when the
    // text is empty.
    if (n && (text.size() == 1 || text[0] != '0'))
        cardinal(*n, out);
    else
        digits(text, out);
}

// Only the end changes: "twenty one" becomes "twenty first". A word without an entry stays as it
// is.
void ordinalizeLast(Words& out) {
    if (out.empty()) return;
    if (const auto form = lookUp(ordinals, out.back())) out.back() = *form;
}

void ordinal(std::uint64_t n, Words& out) {
    cardinal(n, out);
    ordinalizeLast(out);
}

void year(std::uint64_t y, Words& out) {
    const std::uint64_t high = y / 100, low = y % 100;
    // Read as plain cardinals: years without four digits, 2000 to 2009, and whole thousands, so
    // 3000 is "three thousand" and not "thirty hundred". 1900 goes on to the next branch, 2010 to
    // the last.
    if (y < 1000 || y >= 10000 || (y >= 2000 && y <= 2009) || y % 1000 == 0) {
        cardinal(y, out);
    } else if (low == 0) {
        cardinal(high, out);
        out.push_back("hundred");
    } else {
        cardinal(high, out);
        pairWords(low, out);
    }
}

// Reading digit by digit keeps leading zeros: "05" gives "point zero five".
void fraction(std::string_view text, Words& out) {
    out.push_back("point");
    digits(text, out);
}

// On false the list is unchanged, as after "nineteen oh five".
bool pluralizeLast(Words& out) {
    if (out.empty()) return false;
    const auto form = lookUp(plurals, out.back());
    if (form) out.back() = *form;
    return form.has_value();
}

void denominator(std::uint64_t n, bool plural, Words& out) {
    if (n == 2) {
        out.push_back(plural ? "halves" : "half");
    } else if (n == 4) {
        out.push_back(plural ? "quarters" : "quarter");
    } else {
        // The ordinal must be in place first, since the plural is looked up from it: 3 gives
        // "third", then "thirds". Only exactly 4 is a quarter; 24 gives "twenty fourths".
        ordinal(n, out);
        if (plural)
            if (const auto form = lookUp(pluralOrdinals, out.back())) out.back() = *form;
    }
}

}  // namespace NumberWords

}  // namespace vantrel
