#pragma once
// Maps byte offsets in a text derived from another (sanitised, quotes folded,
// markup taken out) back to the offsets they came from. The derived text is
// a run of stretches, each a copy of a stretch of the source or a stand-in
// for one (a replacement character, a resolved entity, a separator for a
// tag). Stretches are recorded where the correspondence changes, so a text
// that needs no rewriting costs nothing.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace vantrel {

class OffsetMap {
public:
    // From derivedAt on (until the next stretch), a copy of the source from sourceAt.
    void copy(std::size_t derivedAt, std::size_t sourceAt) { add({derivedAt, sourceAt, 0, true}); }
    // From derivedAt on, text that stands for the source's bytes [sourceBegin, sourceEnd).
    void replace(std::size_t derivedAt, std::size_t sourceBegin, std::size_t sourceEnd) {
        add({derivedAt, sourceBegin, sourceEnd, false});
    }

    // Where what begins at a derived offset begins in the source.
    std::size_t begin(std::size_t derived) const {
        const auto after = std::upper_bound(m_stretches.begin(), m_stretches.end(), derived,
                                            [](std::size_t d, const Stretch& s) { return d < s.derived; });
        if (after == m_stretches.begin()) return derived;
        const Stretch& s = *std::prev(after);
        return s.copy ? s.source + (derived - s.derived) : s.source;
    }

    // Where what ends at a derived offset (exclusive) ends in the source.
    std::size_t end(std::size_t derived) const {
        const auto after = std::lower_bound(m_stretches.begin(), m_stretches.end(), derived,
                                            [](const Stretch& s, std::size_t d) { return s.derived < d; });
        if (after == m_stretches.begin()) return derived;
        const Stretch& s = *std::prev(after);
        return s.copy ? s.source + (derived - s.derived) : s.sourceEnd;
    }

private:
    struct Stretch {
        std::size_t derived, source, sourceEnd;
        bool copy;
    };

    // A stretch that starts where the last one did replaces it: that one was
    // empty. A copy that goes on where the last copy ends adds nothing, so a
    // text copied in many pieces costs no more than one copied whole.
    void add(const Stretch& stretch) {
        if (stretch.copy && !m_stretches.empty()) {
            const Stretch& last = m_stretches.back();
            if (last.copy && last.derived < stretch.derived &&
                stretch.source - last.source == stretch.derived - last.derived)
                return;
        }
        if (!m_stretches.empty() && m_stretches.back().derived == stretch.derived)
            m_stretches.back() = stretch;
        else
            m_stretches.push_back(stretch);
    }

    std::vector<Stretch> m_stretches;
};

}  // namespace vantrel
