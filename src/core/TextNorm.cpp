#include "TextNorm.h"

#include "CleanText.h"
#include "NumberWords.h"
#include "Unicode.h"

#include <array>
#include <iterator>
#include <limits>

namespace vantrel {

namespace TextNorm {
namespace {

using NumberWords::ones;
using NumberWords::tens;

struct Scale {
    std::uint64_t value;
    std::string_view word;
};

constexpr std::array<Scale, 4> scales = {{
    {1000000000, "billion"},
    {1000000, "million"},
    {1000, "thousand"},
    {100, "hundred"},
}};

void appendInt(std::uint64_t n, std::string& out) {
    if (n <= 19) {
        out += ones[n];
        return;
    }
    if (n <= 99) {
        out += tens[n / 10];
        if (n % 10 != 0) {
            out += ' ';
            out += ones[n % 10];
        }
        return;
    }
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        appendInt(n / scale.value, out);
        out += ' ';
        out += scale.word;
        if (n % scale.value != 0) {
            out += ' ';
            appendInt(n % scale.value, out);
        }
        return;
    }
}

// Signed 64-bit value of a run of ASCII digits; 0 when empty, malformed or too large.
std::int64_t parseInteger(std::string_view digits) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    if (digits.empty()) return 0;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        const int d = c - '0';
        if (value > (max - d) / 10) return 0;
        value = value * 10 + d;
    }
    return value;
}

bool isTrailingPunctuation(std::string_view ch) {
    return ch == "." || ch == "," || ch == "!" || ch == "?" || ch == ";" || ch == ":";
}

// Characters that part words as white space does: the other controls (NUL,
// ESC, the information separators U+001C-U+001F, DEL, the C1 controls) and
// U+200B ZERO WIDTH SPACE. Each is a character of its own.
bool isWordBreak(std::string_view ch) {
    if (Unicode::isWhiteSpace(ch)) return true;
    const auto byte = [ch](std::size_t k) { return static_cast<unsigned char>(ch[k]); };
    if (ch.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
    if (ch.size() == 2) return byte(0) == 0xC2 && byte(1) < 0xA0;
    return ch == "\u200B";
}

bool isPieceSeparator(std::string_view ch) { return ch == "-" || ch == "\u2013" || ch == "\u2014" || ch == "/"; }

bool isPieceCharacter(std::string_view ch) {
    return Unicode::isAlphabetic(ch) || Unicode::isNumeric(ch) || ch == "." || ch == "," || ch == "'";
}

bool isAsciiVowel(std::string_view ch) {
    return ch == "a" || ch == "e" || ch == "i" || ch == "o" || ch == "u" || ch == "y";
}

// Scratch space reused across the tokens of one text, and where the text's
// bytes came from.
struct Scratch {
    std::string filtered;
    std::string letters;
    const CleanText* text = nullptr;           // the text being parsed, and the way back to the caller's bytes
    std::size_t pieceBegin = 0, pieceEnd = 0;  // the current piece's kept characters, in the caller's bytes
    std::size_t clauseBegin = 0;               // the start of the token of the pending clause's first word

    std::size_t sourceBegin(const char* p) const {
        return text->sourceBegin(static_cast<std::size_t>(p - text->text().data()));
    }
    std::size_t sourceEnd(const char* p) const {
        return text->sourceEnd(static_cast<std::size_t>(p - text->text().data()));
    }
};

// Appends the words of one filtered piece to the pending list. Removing
// characters can merge their neighbours into one cluster, so every rebuilt
// string is segmented afresh.
void appendPiece(Scratch& s, std::vector<Word>& pending) {
    bool anyNumeric = false;
    bool allNumberChars = true;
    s.letters.clear();
    Unicode::GraphemeCursor pieceChars(s.filtered);
    for (std::string_view ch = pieceChars.next(); !ch.empty(); ch = pieceChars.next()) {
        const bool separator = ch == "." || ch == ",";
        if (!separator) s.letters += ch;
        if (Unicode::isNumeric(ch))
            anyNumeric = true;
        else if (!separator)
            allNumberChars = false;
    }
    if (anyNumeric && allNumberChars) {
        const std::string words = numberToWords(s.filtered);
        std::size_t start = 0;
        while (start < words.size()) {
            std::size_t end = words.find(' ', start);
            if (end == std::string::npos) end = words.size();
            if (end > start)
                pending.push_back({words.substr(start, end - start), false, s.pieceBegin, s.pieceEnd - s.pieceBegin});
            start = end + 1;
        }
        return;
    }

    if (s.letters.empty()) return;
    bool allCaps = true;
    std::size_t count = 0;
    Unicode::GraphemeCursor letterChars(s.letters);
    for (std::string_view ch = letterChars.next(); !ch.empty(); ch = letterChars.next()) {
        ++count;
        allCaps = allCaps && (ch == "'" || Unicode::isUppercase(ch));
    }
    const bool acronymShaped = allCaps && count >= 2 && count <= 4;

    std::string lower = Unicode::toLower(s.letters);
    bool hasVowel = false;
    Unicode::GraphemeCursor lowerChars(lower);
    for (std::string_view ch = lowerChars.next(); !hasVowel && !ch.empty(); ch = lowerChars.next())
        hasVowel = isAsciiVowel(ch);
    pending.push_back({std::move(lower), !hasVowel || acronymShaped, s.pieceBegin, s.pieceEnd - s.pieceBegin});
}

// The pending list keeps its capacity from clause to clause; each clause gets
// an exact copy.
void closeClause(std::vector<Word>& pending, char end, std::size_t beginAt, std::size_t endAt,
                 std::vector<Clause>& out) {
    if (!pending.empty())
        out.push_back(
            {{std::make_move_iterator(pending.begin()), std::make_move_iterator(pending.end())}, end, beginAt, endAt});
    pending.clear();
}

void appendToken(const std::vector<std::string_view>& chars, Scratch& scratch, std::vector<Word>& pending,
                 std::vector<Clause>& out) {
    std::size_t end = chars.size();
    bool question = false, exclamation = false, fullStop = false, phraseEnd = false;
    while (end > 0 && isTrailingPunctuation(chars[end - 1])) {
        const char c = chars[end - 1][0];
        question |= c == '?';
        exclamation |= c == '!';
        fullStop |= c == '.';
        phraseEnd |= c == ',' || c == ';' || c == ':';
        --end;
    }

    if (pending.empty()) scratch.clauseBegin = scratch.sourceBegin(chars.front().data());
    std::size_t pieceBegin = 0;
    for (std::size_t k = 0; k <= end; ++k) {
        if (k < end && !isPieceSeparator(chars[k])) continue;
        // Kept characters are appended in runs: the views are contiguous in the text.
        scratch.filtered.clear();
        const char* runBegin = nullptr;
        const char* runEnd = nullptr;
        const char* firstKept = nullptr;
        for (std::size_t c = pieceBegin; c < k; ++c) {
            if (!isPieceCharacter(chars[c])) continue;
            if (!firstKept) firstKept = chars[c].data();
            if (chars[c].data() != runEnd) {
                if (runBegin) scratch.filtered.append(runBegin, runEnd);
                runBegin = chars[c].data();
            }
            runEnd = chars[c].data() + chars[c].size();
        }
        if (runBegin) scratch.filtered.append(runBegin, runEnd);
        if (!scratch.filtered.empty()) {
            scratch.pieceBegin = scratch.sourceBegin(firstKept);
            scratch.pieceEnd = scratch.sourceEnd(runEnd);
            appendPiece(scratch, pending);
        }
        pieceBegin = k + 1;
    }

    const std::size_t tokenEnd = scratch.sourceEnd(chars.back().data() + chars.back().size());
    if (question || exclamation || fullStop)
        closeClause(pending, question ? '?' : exclamation ? '!' : '.', scratch.clauseBegin, tokenEnd, out);
    else if (phraseEnd)
        closeClause(pending, ',', scratch.clauseBegin, tokenEnd, out);
}

}  // namespace

std::string intToWords(std::int64_t n) {
    // Negative values are read by their magnitude; unsigned arithmetic keeps INT64_MIN exact.
    const std::uint64_t magnitude =
        n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string out;
    appendInt(magnitude, out);
    return out;
}

std::string numberToWords(std::string_view text) {
    const std::string clean = Unicode::sanitize(text);
    std::vector<std::string_view> chars = Unicode::graphemes(clean);

    std::string out;
    if (!chars.empty() && chars.front() == "-") out = "minus ";

    std::string rest;
    for (std::string_view ch : chars)
        if (ch != "-" && ch != ",") rest += ch;

    Unicode::graphemes(rest, chars);
    std::string integer;
    std::string_view fraction;
    bool hasFraction = false;
    std::size_t offset = 0;
    for (std::string_view ch : chars) {
        if (ch == ".") {
            hasFraction = true;
            fraction = std::string_view(rest).substr(offset + 1);
            break;
        }
        integer += ch;
        offset += ch.size();
    }

    appendInt(static_cast<std::uint64_t>(parseInteger(integer)), out);
    if (hasFraction) {
        out += " point";
        for (std::string_view ch : Unicode::graphemes(fraction)) {
            const std::optional<std::int64_t> d = Unicode::numericValue(ch);
            // Number signs beyond nineteen have no word of their own: skipped.
            if (d && *d >= 0 && *d < static_cast<std::int64_t>(ones.size())) {
                out += ' ';
                out += ones[static_cast<std::size_t>(*d)];
            }
        }
    }
    return out;
}

std::vector<Clause> parse(std::string_view text) {
    const CleanText clean(text);
    text = clean.text();
    Scratch scratch;
    scratch.text = &clean;

    std::vector<Clause> out;
    std::vector<Word> pending;
    std::vector<std::string_view> token;  // the characters of the current token
    Unicode::GraphemeCursor cursor(text);
    for (;;) {
        const std::string_view ch = cursor.next();
        if (!ch.empty() && !isWordBreak(ch)) {
            token.push_back(ch);
            continue;
        }
        if (!token.empty()) appendToken(token, scratch, pending, out);
        token.clear();
        if (ch.empty()) break;
    }
    const std::size_t lastEnd = pending.empty() ? 0 : pending.back().at + pending.back().length;
    closeClause(pending, '.', scratch.clauseBegin, lastEnd, out);
    return out;
}

}  // namespace TextNorm

}  // namespace vantrel
