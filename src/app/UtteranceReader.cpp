#include "UtteranceReader.h"

#include <cerrno>

#include <sys/stat.h>

#include "RetryingIo.h"

namespace vantrel {

namespace {

// As much as a pipe holds: a writer's line arrives in one read.
constexpr std::size_t readSize = 64 * 1024;

}  // namespace

UtteranceReader::UtteranceReader(std::string text, UtteranceBounds::Split split)
    : m_split(split), m_buffer(std::move(text)), m_ended(true) {}

UtteranceReader::UtteranceReader(int fd, UtteranceBounds::Split split) : m_fd(fd), m_split(split) {
    struct stat info {};
    m_whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> UtteranceReader::next() {
    for (;;) {
        if (const auto range =
                UtteranceBounds::next(m_buffer, m_from, m_split, m_ended, UtteranceBounds::longestUtterance)) {
            std::string utterance = m_buffer.substr(range->begin, range->end - range->begin);
            m_from = range->next;
            if (!UtteranceBounds::blank(utterance)) return utterance;
            continue;
        }
        if (m_ended || !readMore()) {
            // The input's end may complete a last utterance.
            if (!m_error && m_from < m_buffer.size()) continue;
            return std::nullopt;
        }
    }
}

bool UtteranceReader::readMore() {
    if (m_ended) return false;
    // What was handed out goes, so the buffer holds one utterance at most.
    m_buffer.erase(0, m_from);
    m_from = 0;
    const std::size_t had = m_buffer.size();
    m_buffer.resize(had + readSize);
    const ssize_t n = RetryingIo::read(m_fd, m_buffer.data() + had, readSize);
    m_buffer.resize(had + std::size_t(n > 0 ? n : 0));
    if (n > 0) return true;
    m_ended = true;
    if (n < 0) m_error = errno;
    return false;
}

}  // namespace vantrel
