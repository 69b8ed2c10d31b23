/*
 * One failed write marks the output broken for good; later sends return false without trying to
 * write.
 */
#include "Output.h"

#include "RetryingIo.h"

using namespace vantrel;

namespace Speechd {

bool Output::send(std::string_view bytes) {
    const std::lock_guard lock(m_mutex);
    if (!m_broken.load() && RetryingIo::writeAll(m_fd, bytes.data(), bytes.size()) != 0) m_broken.store(true);
    return !m_broken.load();
}

}  // namespace Speechd
