#pragma once
// A text as the readers take it: every ill-formed UTF-8 sequence replaced by
// U+FFFD and the typographic single quotes folded to the apostrophe, with the
// way back from its bytes to the caller's. A text that needs neither is used
// as it is, at no cost.
#include <cstddef>
#include <string>
#include <string_view>

#include "OffsetMap.h"

namespace vantrel {

class CleanText {
public:
    explicit CleanText(std::string_view text);
    CleanText(const CleanText&) = delete;
    CleanText& operator=(const CleanText&) = delete;

    std::string_view text() const { return m_text; }
    // Where what begins (ends) at an offset of text() begins (ends) in the caller's.
    std::size_t sourceBegin(std::size_t offset) const { return m_rewritten ? m_sources.begin(offset) : offset; }
    std::size_t sourceEnd(std::size_t offset) const { return m_rewritten ? m_sources.end(offset) : offset; }

private:
    std::string m_owned;
    OffsetMap m_sources;
    bool m_rewritten = false;
    std::string_view m_text;
};

}  // namespace vantrel
