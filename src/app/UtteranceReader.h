#pragma once
// The utterances of what --say and --say-file speak, each handed out as soon
// as its end has arrived: input is read as it comes, so a line written into a
// pipe is spoken while the writer goes on. An utterance that has not ended
// within UtteranceBounds::longestUtterance bytes is cut there, so memory
// stays bounded whatever the input, an endless line included.
#include <optional>
#include <string>

#include "UtteranceBounds.h"

namespace vantrel {

class UtteranceReader {
public:
    // A text that has arrived whole.
    UtteranceReader(std::string text, UtteranceBounds::Split split);
    // What arrives on fd (not owned) until its end.
    UtteranceReader(int fd, UtteranceBounds::Split split);

    // The next utterance that is not blank, once its end has arrived;
    // nothing at the end of the input, or when reading failed (error()).
    std::optional<std::string> next();
    // Whether the next utterance can be read without waiting for a writer:
    // the text arrived whole, or comes from a regular file.
    bool readsWithoutWaiting() const { return m_whole; }
    // The errno value of a failed read, or 0.
    int error() const { return m_error; }

private:
    // Appends what the input has next; false at its end or on failure.
    bool readMore();

    int m_fd = -1;
    UtteranceBounds::Split m_split;
    std::string m_buffer;
    std::size_t m_from = 0;  // in m_buffer: where the next utterance starts
    bool m_ended = false;
    bool m_whole = true;
    int m_error = 0;
};

}  // namespace vantrel
