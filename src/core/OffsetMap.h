#pragma once
// Maps byte offsets in a text derived from another (sanitised, quotes folded,
// markup taken out) back to the offsets they came from. The derived text is
// a run of stretches, each a copy of the source or a replacement for a part
// of it; a stretch is recorded where the correspondence changes, so a text
// that needs no rewriting costs nothing.
#include <algorithm>
#include <cstddef>
#include <vector>

class OffsetMap {
public:
    // From derivedAt on, derived offsets map one to one onto source offsets
    // from sourceAt on (until the next mark). Marks come in increasing order.
    void mark(std::size_t derivedAt, std::size_t sourceAt) {
        if (!m_marks.empty() && m_marks.back().derived == derivedAt) {
            m_marks.back().source = sourceAt;
            return;
        }
        m_marks.push_back({derivedAt, sourceAt});
    }

    // The source offset of a derived offset. An offset inside a replacement
    // maps to the start of what it replaced plus its distance into it, capped
    // at the start of the next stretch.
    std::size_t operator()(std::size_t derived) const {
        const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), derived,
                                            [](std::size_t d, const Mark& m) { return d < m.derived; });
        if (after == m_marks.begin()) return derived;
        const Mark& at = *std::prev(after);
        const std::size_t source = at.source + (derived - at.derived);
        return after == m_marks.end() ? source : std::min(source, after->source);
    }

    bool empty() const { return m_marks.empty(); }

private:
    struct Mark {
        std::size_t derived, source;
    };
    std::vector<Mark> m_marks;
};
