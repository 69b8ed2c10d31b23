#pragma once
// An utterance's text read a window at a time, so that a long paragraph is
// analysed as far as it is being spoken, and a cancel is seen between two
// windows. Only the clauses that closed inside a window are taken, and the
// next window starts where the last of them ended: each clause is read as a
// reading of the whole text reads it. A clause longer than the largest
// window is read whole, or, where the reader may split it, taken in parts at
// word boundaries, each ending as at a comma.
#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

#include "Reading.h"
#include "TextNorm.h"
#include "Utterance.h"
#include "UtteranceBounds.h"

namespace vantrel {

class ClauseReader {
public:
    using Parse = Reading::Parse;

    // The bytes a window starts with, and the most it grows to for a long clause.
    static constexpr std::size_t firstWindow = 256;
    static constexpr std::size_t largestWindow = 65536;

    ClauseReader(UtteranceBounds::Range range, Parse parse, bool splitLongClauses)
        : m_begin(range.begin), m_end(range.end), m_position(range.begin), m_parse(parse), m_split(splitLongClauses) {}

    // Reads the next clauses into u; false, reading nothing, once all is
    // read, or when stop is set before a window (a long clause takes several).
    bool more(SpokenText& source, Utterance& u, const std::atomic<bool>& stop);
    bool done() const { return m_done; }
    // How much of the text is still to be read, as a share of what has been.
    double unreadPerRead() const {
        return m_done || m_position == m_begin ? 0.0 : double(m_end - m_position) / double(m_position - m_begin);
    }

private:
    std::size_t m_begin, m_end;
    std::size_t m_position;  // in the spoken text: where the next window starts
    Parse m_parse;
    bool m_split;
    bool m_done = false;
};

}  // namespace vantrel
