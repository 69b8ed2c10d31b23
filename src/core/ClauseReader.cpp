#include "ClauseReader.h"

#include <algorithm>

namespace vantrel {

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the last whole token before limit: just after a blank that no
// combining mark follows (only then is the blank a character of its own),
// or `from` when there is none.
std::size_t lastBreak(std::string_view text, std::size_t from, std::size_t limit) {
    for (std::size_t k = limit; k > from; --k)
        if (space(text[k - 1]) && (k == text.size() || static_cast<unsigned char>(text[k]) < 0x80)) return k;
    return from;
}

void shift(std::vector<TextNorm::Clause>& clauses, std::size_t by) {
    for (auto& clause : clauses) {
        clause.beginAt += by;
        clause.endAt += by;
        for (auto& word : clause.words) word.at += by;
    }
}

}  // namespace

bool ClauseReader::more(SpokenText& source, Utterance& u, const std::atomic<bool>& stop) {
    if (m_done) return false;
    const std::string_view spoken = source.spoken();
    for (std::size_t size = firstWindow;; size *= 2) {
        if (stop.load(std::memory_order_relaxed)) return false;
        const bool last = m_end - m_position <= size;
        const std::size_t cut = last ? m_end : lastBreak(spoken, m_position, m_position + size);
        if (!last && cut == m_position) continue;  // not one whole token yet: a larger window
        std::vector<TextNorm::Clause> clauses = m_parse(spoken.substr(m_position, cut - m_position));
        shift(clauses, m_position);
        if (last) {
            m_done = true;
            u.add(source, std::move(clauses), m_end);
            return true;
        }
        // The last clause may go on beyond the window.
        if (clauses.size() >= 2) {
            clauses.pop_back();
            m_position = clauses.back().endAt;
            const std::size_t upTo = m_position;
            u.add(source, std::move(clauses), upTo);
            return true;
        }
        if (m_split && size >= largestWindow) {
            if (!clauses.empty()) clauses.back().end = ',';
            m_position = cut;
            u.add(source, std::move(clauses), cut);
            return true;
        }
    }
}

}  // namespace vantrel
