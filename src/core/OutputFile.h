#pragma once
// The one way every output file is written (WAV, PNG), so that a failure
// never costs the old content of a file.
//
// A regular file, or a name where nothing is yet, is written as a temporary
// file in the same folder; commit() flushes it to disk and renames it over
// the target, keeping an existing file's permissions. Until then the target
// is untouched: a full disk, a failed write, a kill or a concurrent writer
// leaves either the old file or one complete new one, never a mixture. The
// temporary has no name while it is written (where the file system allows),
// so even a SIGKILL leaves nothing behind. A symbolic link is followed to
// the file it names; a dangling one creates that file.
//
// Anything else (a FIFO, a terminal, a pipe, a device) is written directly,
// in order, and never seeked. So is a path that names this process's own
// standard output or standard error (/dev/stdout, or the file the shell
// redirected it to): the bytes go through that stream as the shell opened
// it, truncating or appending.
//
// A stream of unknown length writes a placeholder header first and, where
// seekable() is true, patches it before commit():
//
//     OutputFile out(path);
//     out.write(header, 44);
//     ... out.write(chunk, n) ...
//     if (out.seekable()) out.writeAt(4, sizes, 4);
//     if (!out.commit()) report(out.errorText());
//
// Destroying an OutputFile without a successful commit() removes the
// temporary and leaves the target as it was.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

class OutputFile {
public:
    // Opens the target; a failure is kept in error() and makes every later
    // call fail with it. A file that did not exist gets newFileMode (less the
    // umask).
    explicit OutputFile(const std::string& path, unsigned newFileMode = 0666);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The first failure as an errno value, or 0.
    int error() const { return m_error; }
    // The system's description of error().
    std::string errorText() const;
    // True for a temporary file, whose earlier bytes writeAt() may replace.
    bool seekable() const { return m_seekable; }

    // Appends size bytes. False once anything has failed.
    bool write(const void* data, std::size_t size);
    // Replaces bytes already written; only where seekable().
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Makes the written bytes the target's content. False, with error() set,
    // when that fails; the target then keeps its old content.
    bool commit();

    // True when path names the file this process's standard output is.
    static bool namesStandardOutput(const std::string& path);

private:
    void fail(int error);
    void discard();

    int m_fd = -1;
    int m_error = 0;
    bool m_seekable = false;
    bool m_committed = false;
    std::string m_target;     // where a temporary is renamed to
    std::string m_temporary;  // the temporary's name, when it has one
};

}  // namespace vantrel
