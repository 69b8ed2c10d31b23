/*
 * Splits UTF-8 into grapheme clusters, classifies and maps their case, and repairs or trims text,
 * using ICU only where plain byte work does not settle the answer. Segmentation goes through
 * splitNext, which cuts off a stretch at a certain boundary and hands it to segmentWithIcu only if
 * it holds more than one code point. Both graphemes and the cursor are built on it and yield views
 * into the caller's text, which must outlive them. A malformed sequence decodes to a negative
 * value, and the callers test for that.
 */
#include "Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cmath>
#include <memory>

namespace vantrel {

namespace Unicode {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

bool asciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

const uint8_t* bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The first code point of a character, or a negative value when there is none.
UChar32 firstCodePoint(std::string_view ch) {
    // U8_NEXT also gives a negative value for malformed bytes, so one test for c >= 0 covers both
    // cases.
    if (ch.empty()) return -1;
    std::size_t i = 0;
    UChar32 c;
    U8_NEXT(bytes(ch), i, ch.size(), c);
    return c;
}

bool isSingleCodePoint(std::string_view ch) {
    if (ch.empty()) return false;
    std::size_t i = 0;
    // Steps over one code point and asks whether that was all. An e followed by U+0301 is three
    // bytes, the step ends at 1, and the answer is false.
    U8_FWD_1(bytes(ch), i, ch.size());
    return i == ch.size();
}

// One character iterator per thread: ICU break iterators are not shareable,
// and creating one costs far more than segmenting a word.
icu::BreakIterator* characterIterator() {
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // A failed creation leaves a null iterator for the rest of the thread's life, and
        // segmentWithIcu then uses its fallback.
        if (U_FAILURE(status)) it.reset();
        return it;
    }();
    return iterator.get();
}

// Segments a stretch that starts and ends at cluster boundaries; falls back to
// one cluster per code point if ICU cannot help.
template <typename F>
void segmentWithIcu(std::string_view text, F&& emit) {
    icu::BreakIterator* it = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    // ICU reads the UTF-8 in place, so the iterator's positions are byte offsets and can go
    // straight into substr.
    if (it) utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    if (it && U_SUCCESS(status)) it->setText(&ut, status);
    if (!it || U_FAILURE(status)) {
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t start = i;
            U8_FWD_1(bytes(text), i, text.size());
            emit(text.substr(start, i - start));
        }
    } else {
        int32_t prev = it->first();
        for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next()) {
            emit(text.substr(prev, pos - prev));
            prev = pos;
        }
    }
    // This also runs when nothing was opened, which UTEXT_INITIALIZER makes valid. The shared
    // iterator must be given a new text before it is used again, as happens above on each call.
    utext_close(&ut);
}

// Code points that take part in no rule joining clusters, CR LF aside:
// Grapheme_Cluster_Break Other, Control, CR or LF (all of ASCII among them).
bool isPlain(UChar32 c) {
    // A malformed sequence is negative and not plain, so it gives no certain boundary.
    if (c < 0x80) return c >= 0;
    const int kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_OTHER || kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF;
}

// Splits off the clusters from pos (a cluster start) up to the next certain
// boundary and returns that boundary. Between two plain code points there is
// always one, except inside "\r\n"; only other stretches need ICU.
template <typename F>
std::size_t splitNext(std::string_view text, std::size_t pos, F&& emit) {
    const std::size_t n = text.size();
    if (text[pos] == '\r' && pos + 1 < n && text[pos + 1] == '\n') {
        emit(text.substr(pos, 2));
        return pos + 2;
    }
    std::size_t end = pos;
    UChar32 before;
    U8_NEXT(bytes(text), end, n, before);
    const std::size_t first = end;
    // Extends the stretch until two plain neighbours meet. In "ab" it stops at once and "a" goes
    // out alone. In e, U+0301, x the accent is not plain, so neither side of it is a certain
    // boundary: the stretch takes in all three and ICU splits it into two clusters.
    while (end < n) {
        std::size_t next = end;
        UChar32 after;
        U8_NEXT(bytes(text), next, n, after);
        if (isPlain(before) && isPlain(after) && !(before == '\r' && after == '\n')) break;
        before = after;
        end = next;
    }
    if (end == first)
        emit(text.substr(pos, end - pos));
    else
        segmentWithIcu(text.substr(pos, end - pos), emit);
    // The whole stretch has been emitted by now, as at least one cluster, so a caller that
    // continues from here loses nothing and makes progress.
    return end;
}

enum class Mapping { Lower, Upper };

std::string mapCase(std::string_view text, Mapping mapping) {
    if (isAscii(text)) {
        const char from = mapping == Mapping::Lower ? 'A' : 'a';
        const char to = mapping == Mapping::Lower ? 'a' : 'A';
        std::string out(text);
        for (char& c : out)
            if (c >= from && c <= from + 25) c = static_cast<char>(c - from + to);
        return out;
    }
    // ICU gets well-formed text, and the repaired copy is also the result, with its case
    // unchanged, if the mapping fails. The empty locale keeps the mapping independent of the
    // system's language. The length may change: "ß" becomes "SS" in upper case.
    const std::string clean = sanitize(text);
    std::string out;
    out.reserve(clean.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece src(clean.data(), static_cast<int32_t>(clean.size()));
    if (mapping == Mapping::Lower)
        icu::CaseMap::utf8ToLower("", 0, src, sink, nullptr, status);
    else
        icu::CaseMap::utf8ToUpper("", 0, src, sink, nullptr, status);
    return U_SUCCESS(status) ? out : clean;
}

}  // namespace

bool isAscii(std::string_view text) {
    for (char c : text)
        if (!asciiByte(c)) return false;
    return true;
}

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (asciiByte(text[i])) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes(text), i, text.size(), c);
        if (c < 0) return false;
    }
    return true;
}

// Requires at < text.size(). Malformed bytes give a negative value, yet the returned offset still
// moves forward, so a loop over bad text ends.
std::size_t nextCodePoint(std::string_view text, std::size_t at, std::int32_t& value) {
    UChar32 c;
    U8_NEXT(bytes(text), at, text.size(), c);
    value = c;
    return at;
}

std::string sanitize(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    std::string out;
    // A single bad byte grows to the three of U+FFFD. The 8 spare bytes hold four of these before
    // the string must grow.
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(bytes(text), i, text.size(), c);
        if (c < 0)
            out += replacementCharacter;
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}

void graphemes(std::string_view text, std::vector<std::string_view>& out) {
    out.clear();
    for (std::size_t pos = 0; pos < text.size();)
        pos = splitNext(text, pos, [&out](std::string_view g) { out.push_back(g); });
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    graphemes(text, out);
    return out;
}

// Returns clusters left from the last stretch first, and splits off a new one only when they are
// used up. For e, U+0301, x the first call queues two clusters and the second takes x from the
// queue. An empty view means the end of the text.
std::string_view GraphemeCursor::nextSlow() {
    if (m_aheadIndex < m_ahead.size()) return m_ahead[m_aheadIndex++];
    if (m_pos >= m_text.size()) return {};
    m_ahead.clear();
    m_aheadIndex = 0;
    m_pos = splitNext(m_text, m_pos, [this](std::string_view g) { m_ahead.push_back(g); });
    return m_ahead[m_aheadIndex++];
}

namespace detail {

// As in the two tests below, the first code point decides for the whole cluster, so a letter with
// combining marks counts as the letter.
bool hasWhiteSpaceProperty(std::string_view ch) {
    const UChar32 c = firstCodePoint(ch);
    return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

bool hasAlphabeticProperty(std::string_view ch) {
    const UChar32 c = firstCodePoint(ch);
    return c >= 0 && u_isUAlphabetic(c);
}

bool hasNumericType(std::string_view ch) {
    const UChar32 c = firstCodePoint(ch);
    return c >= 0 && u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace detail

// Stricter than hasNumericType: "½" is numeric there but has no whole value here, and a digit with
// a combining mark gives nothing. The 9.0e18 limit lies below 2^63, so the cast cannot overflow.
std::optional<std::int64_t> numericValue(std::string_view ch) {
    if (!isSingleCodePoint(ch)) return std::nullopt;
    const double v = u_getNumericValue(firstCodePoint(ch));
    // Covers U_NO_NUMERIC_VALUE, fractions and values beyond 64 bits.
    if (v == U_NO_NUMERIC_VALUE || v != std::floor(v) || std::fabs(v) > 9.0e18) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

bool isUppercase(std::string_view ch) {
    if (ch.size() == 1) return ch[0] >= 'A' && ch[0] <= 'Z';
    const bool single = isSingleCodePoint(ch);
    if (single && u_isUUppercase(firstCodePoint(ch))) return true;
    // Clusters without the property on a single code point are judged by their mappings. E with
    // U+0301 is unchanged by toUpper and changed by toLower, so it is upper case; "ß" fails here,
    // and a caseless ideograph fails the next test.
    if (toUpper(ch) != ch) return false;
    return (single && u_hasBinaryProperty(firstCodePoint(ch), UCHAR_CASED)) || toLower(ch) != ch;
}

std::string toLower(std::string_view text) { return mapCase(text, Mapping::Lower); }

std::string toUpper(std::string_view text) { return mapCase(text, Mapping::Upper); }

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        UChar32 c;
        U8_NEXT(bytes(text), next, text.size(), c);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
        begin = next;
    }
    // If everything was white space, begin already equals end and the result is empty.
    std::size_t end = text.size();
    while (end > begin) {
        // Step back over at most three trail bytes to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && U8_IS_TRAIL(static_cast<uint8_t>(text[start]))) --start;
        // Decodes forward from the supposed start and must land exactly on end. U+3000 is E3 80
        // 80: two steps back reach E3, the decoding ends at end, and the character is dropped.
        // Malformed bytes at the end stop the trimming and are kept.
        std::size_t next = start;
        UChar32 c;
        U8_NEXT(bytes(text), next, end, c);
        if (next != end || c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace Unicode

}  // namespace vantrel
