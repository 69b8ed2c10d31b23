#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RetryingIo.h"

namespace vantrel {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int maxLinks = 40;

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The standard stream (1 or 2) whose file path names, or -1.
int standardStreamNamed(const struct stat& target) {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat stream {};
        if (::fstat(fd, &stream) == 0 && sameFile(stream, target)) return fd;
    }
    return -1;
}

// The target of the symbolic link at path, relative to its folder as the
// kernel reads it.
int readLink(const std::string& path, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return errno;
        if (std::size_t(n) < buffer.size()) {
            target.assign(buffer.data(), std::size_t(n));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows symbolic links from name to the name of what they end at, which
// may not exist yet; info describes it when it does.
int resolveLinks(std::string& name, struct stat& info, bool& exists) {
    for (int followed = 0;; ++followed) {
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno != ENOENT) return errno;
            exists = false;
            // "new/" can only ever be a folder.
            return !name.empty() && name.back() == '/' ? EISDIR : 0;
        }
        exists = true;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (followed == maxLinks) return ELOOP;
        std::string target;
        if (const int err = readLink(name, target)) return err;
        name = !target.empty() && target.front() == '/' ? target : folderOf(name) + "/" + target;
    }
}

// A name beside target that nothing has; callers retry on EEXIST.
std::string temporaryName(const std::string& target, unsigned attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return folderOf(target) + "/." + baseNameOf(target) + "." + std::to_string(::getpid()) + "-" +
           std::to_string(now.tv_nsec + attempt) + ".tmp";
}

// Gives the unnamed temporary fd a name beside target, from which it is
// renamed; a kill between the two leaves that name behind, nothing else does.
int nameTemporary(int fd, const std::string& target, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (unsigned attempt = 0;; ++attempt) {
        name = temporaryName(target, attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        // Without /proc, the privileged way.
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
        if (errno != EEXIST) return errno;
    }
}

// Makes a rename in folder durable; file systems that cannot say so are
// taken at their word.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

OutputFile::OutputFile(const std::string& path, unsigned newFileMode) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        if (const int stream = standardStreamNamed(info); stream >= 0) {
            m_fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 3);
            if (m_fd < 0) fail(errno);
            return;
        }
        if (!S_ISREG(info.st_mode)) {
            m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (m_fd < 0) fail(errno);
            return;
        }
    }

    std::string target = path;
    bool exists = false;
    int err = resolveLinks(target, info, exists);
    if (!err && exists && S_ISDIR(info.st_mode)) err = EISDIR;
    // Replacing is the folder's business, but a file the user may not write
    // to stays refused, as writing into it would be.
    if (!err && exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) err = errno;
    if (err) {
        fail(err);
        return;
    }

    const std::string folder = folderOf(target);
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(newFileMode));
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a named temporary, removed on failure.
        for (unsigned attempt = 0; m_fd < 0; ++attempt) {
            m_temporary = temporaryName(target, attempt);
            m_fd = ::open(m_temporary.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode_t(newFileMode));
            if (m_fd < 0 && errno != EEXIST) break;
        }
        if (m_fd < 0) m_temporary.clear();
    }
    if (m_fd < 0) {
        fail(errno);
        return;
    }
    m_seekable = true;
    m_target = target;

    if (!exists) return;
    if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) && ::fchown(m_fd, info.st_uid, info.st_gid) != 0) {
        // Only the privileged may give a file away: the writer owns the new one.
    }
    if (::fchmod(m_fd, info.st_mode & 07777) != 0) fail(errno);
}

OutputFile::~OutputFile() {
    if (!m_committed) discard();
}

std::string OutputFile::errorText() const { return std::strerror(m_error); }

bool OutputFile::write(const void* data, std::size_t size) {
    if (m_error) return false;
    if (const int err = RetryingIo::writeAll(m_fd, data, size)) fail(err);
    return !m_error;
}

bool OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (m_error) return false;
    if (!m_seekable) {
        fail(ESPIPE);
        return false;
    }
    if (const int err = RetryingIo::writeAllAt(m_fd, offset, data, size)) fail(err);
    return !m_error;
}

bool OutputFile::commit() {
    if (m_error || m_committed) return !m_error;
    if (!m_seekable) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) fail(errno);
        m_committed = !m_error;
        return m_committed;
    }

    int err = ::fsync(m_fd) != 0 ? errno : 0;
    if (!err && m_temporary.empty()) err = nameTemporary(m_fd, m_target, m_temporary);
    if (!err) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) err = errno;
    }
    if (!err && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) err = errno;
    if (err) {
        fail(err);
        return false;
    }
    m_temporary.clear();
    m_committed = true;
    syncFolder(folderOf(m_target));
    return true;
}

bool OutputFile::namesStandardOutput(const std::string& path) {
    struct stat target {
    }, stream{};
    return ::stat(path.c_str(), &target) == 0 && ::fstat(STDOUT_FILENO, &stream) == 0 && sameFile(target, stream);
}

void OutputFile::fail(int error) {
    if (!m_error) m_error = error;
    discard();
}

void OutputFile::discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

}  // namespace vantrel
