#pragma once
// Reads and writes on a file descriptor that a signal may interrupt: a call
// that EINTR stopped is made again, and a write goes on until every byte is
// out. Header only, for the programs that use the C library alone as well.
#include <cerrno>
#include <cstddef>
#include <cstdint>

#include <unistd.h>

namespace vantrel {

namespace RetryingIo {

// As ::read, made again after EINTR.
inline ssize_t read(int fd, void* buffer, std::size_t size) {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// Calls write(bytes, size, written so far) until every byte is out: 0, or
// the errno value that stopped it (EIO for a write of nothing).
template <class Write>
int writeFully(const void* data, std::size_t size, Write&& write) {
    auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t written = 0; written < size;) {
        // The kernel caps one call at about 2 GB.
        const ssize_t done = write(bytes + written, size - written, written);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return done < 0 ? errno : EIO;
        written += std::size_t(done);
    }
    return 0;
}

inline int writeAll(int fd, const void* data, std::size_t size) {
    return writeFully(data, size, [fd](const void* from, std::size_t n, std::size_t) { return ::write(fd, from, n); });
}

// At offset, without moving the file's position.
inline int writeAllAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
    return writeFully(data, size, [fd, offset](const void* from, std::size_t n, std::size_t written) {
        return ::pwrite(fd, from, n, off_t(offset + written));
    });
}

}  // namespace RetryingIo

}  // namespace vantrel
