/*
 * Copies the text only when a check asks for it; otherwise text() views the caller's bytes, which
 * must then outlive the object.
 */
#include "CleanText.h"

#include "Unicode.h"

namespace vantrel {

namespace {

// These two bytes begin every character from U+2000 to U+203F, so a dash also causes a rewrite,
// which copies it unchanged.
bool needsRewrite(std::string_view text) {
    return !Unicode::isValidUtf8(text) || text.find("\xE2\x80") != std::string_view::npos;
}

std::string rewrite(std::string_view text, OffsetMap& sources) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        std::int32_t c = 0;
        const std::size_t next = Unicode::nextCodePoint(text, at, c);
        const bool quote = c == 0x2018 || c == 0x2019;
        if (c >= 0 && !quote) {
            out.append(text, at, next - at);
        } else {
            // A quote shrinks from three bytes to one, so offsets after it shift by two.
            sources.replace(out.size(), at, next);
            out += quote ? "'" : "\xEF\xBF\xBD";
            sources.copy(out.size(), next);
        }
        at = next;
    }
    return out;
}

}  // namespace

CleanText::CleanText(std::string_view text) : m_text(text) {
    if (needsRewrite(text)) {
        m_owned = rewrite(text, m_sources);
        m_text = m_owned;
        m_rewritten = true;
    }
}

}  // namespace vantrel
