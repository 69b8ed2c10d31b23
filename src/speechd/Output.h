#pragma once
// The module's standard output, shared by the replies to the server's
// commands and the events of the message being spoken. Each send goes out
// whole, never mixed with another; once the server has gone (a closed pipe)
// every send fails quietly.
#include <atomic>
#include <mutex>
#include <string_view>

namespace Speechd {

class Output {
public:
    explicit Output(int fd) : m_fd(fd) {}

    bool send(std::string_view bytes);
    bool broken() const { return m_broken.load(); }

private:
    int m_fd;
    std::mutex m_mutex;
    std::atomic<bool> m_broken{false};
};

}  // namespace Speechd
