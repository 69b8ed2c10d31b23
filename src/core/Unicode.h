#pragma once
// Small Unicode toolkit over UTF-8 strings, backed by ICU: user-perceived
// characters (extended grapheme clusters), character classes taken from a
// character's first code point, full case mappings and input sanitising.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

namespace Unicode {

// True when every byte is below 0x80.
bool isAscii(std::string_view text);
bool isValidUtf8(std::string_view text);
// Replaces every ill-formed UTF-8 sequence by U+FFFD; valid text is returned unchanged.
std::string sanitize(std::string_view text);
// Reads the code point at byte offset at (< text.size()) into value and
// returns the offset after it; an ill-formed sequence reads as a negative
// value, and is what sanitize replaces by one U+FFFD.
std::size_t nextCodePoint(std::string_view text, std::size_t at, std::int32_t& value);

// Splits UTF-8 text into extended grapheme clusters (views into text),
// replacing the contents of out. "\r\n" is one cluster. Ill-formed bytes are
// tolerated, but callers that care about them sanitize first.
void graphemes(std::string_view text, std::vector<std::string_view>& out);
std::vector<std::string_view> graphemes(std::string_view text);

// Walks the extended grapheme clusters of a text one at a time, without
// materialising them all.
class GraphemeCursor {
public:
    explicit GraphemeCursor(std::string_view text) : m_text(text) {}
    // The next cluster; an empty view at the end of the text.
    std::string_view next() {
        // An ASCII character followed by another ASCII character or by the
        // end is a cluster of its own, unless it is the CR of "\r\n".
        const std::size_t n = m_text.size();
        if (m_aheadIndex == m_ahead.size() && m_pos < n && static_cast<unsigned char>(m_text[m_pos]) < 0x80 &&
            (m_pos + 1 == n || (static_cast<unsigned char>(m_text[m_pos + 1]) < 0x80 && m_text[m_pos] != '\r')))
            return m_text.substr(m_pos++, 1);
        return nextSlow();
    }

private:
    std::string_view nextSlow();

    std::string_view m_text;
    std::size_t m_pos = 0;                  // start of the text not yet split
    std::vector<std::string_view> m_ahead;  // clusters split off but not yet returned
    std::size_t m_aheadIndex = 0;
};

namespace detail {
bool hasWhiteSpaceProperty(std::string_view ch);
bool hasAlphabeticProperty(std::string_view ch);
bool hasNumericType(std::string_view ch);
}  // namespace detail

// Classes of a character (a grapheme cluster), from its first code point;
// one-byte characters are answered inline.
inline bool isWhiteSpace(std::string_view ch) {
    if (ch.size() == 1) return ch[0] == ' ' || (ch[0] >= '\t' && ch[0] <= '\r');
    return detail::hasWhiteSpaceProperty(ch);
}

inline bool isAlphabetic(std::string_view ch) {
    if (ch.size() == 1) return (ch[0] >= 'a' && ch[0] <= 'z') || (ch[0] >= 'A' && ch[0] <= 'Z');
    return detail::hasAlphabeticProperty(ch);
}

// Numeric_Type other than none: digits of any script, number signs such as "½".
inline bool isNumeric(std::string_view ch) {
    if (ch.size() == 1) return ch[0] >= '0' && ch[0] <= '9';
    return detail::hasNumericType(ch);
}

// The whole-number value of a one-code-point character (none for "½" or "a").
std::optional<std::int64_t> numericValue(std::string_view ch);
// One code point with the Uppercase property, or unchanged by upper-casing and cased.
bool isUppercase(std::string_view ch);

// Full (not per-character simple) case mappings in the root locale:
// toUpper("ß") is "SS", toLower("İ") is "i̇".
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
// Removes White_Space code points (blanks, tabs, line breaks, ...) from both ends.
std::string trim(std::string_view text);

}  // namespace Unicode

}  // namespace vantrel
