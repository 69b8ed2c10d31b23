#include "Output.h"

#include <unistd.h>

#include <cerrno>

namespace Speechd {

bool Output::send(std::string_view bytes) {
    const std::lock_guard lock(m_mutex);
    while (!bytes.empty() && !m_broken.load()) {
        const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            m_broken.store(true);
            break;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return !m_broken.load();
}

}  // namespace Speechd
