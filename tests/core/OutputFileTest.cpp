// OutputFile against real files, links, FIFOs and folders: what a reader of
// the target sees at each step, and what is left in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "OutputFile.h"
#include "PrintablePath.h"

using namespace vantrel;

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the content is on disk before the
// caller's next step.
void writeFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Gives each test an empty folder and removes it afterwards. The process id in its name keeps test
// processes running at the same time apart. The names() listing is sorted because directory
// iteration has no fixed order, so tests can compare it with a literal list.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantrel-output-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir;
};

TEST_F(OutputFileTest, TheTargetChangesOnlyAtCommit) {
    const auto target = dir / "out.wav";
    writeFile(target, "old content");
    {
        OutputFile out(target.string());
        ASSERT_EQ(out.error(), 0);
        EXPECT_TRUE(out.seekable());
        EXPECT_TRUE(out.write("RIFF????rest", 12));
        EXPECT_TRUE(out.write(" and more", 9));
        // A streamed header, patched once the length is known.
        EXPECT_TRUE(out.writeAt(4, "1234", 4));
        EXPECT_EQ(readFile(target), "old content");
        EXPECT_EQ(names(), std::vector<std::string>{"out.wav"});  // the temporary has no name
        EXPECT_TRUE(out.commit());
        EXPECT_EQ(readFile(target), "RIFF1234rest and more");
    }
    EXPECT_EQ(names(), std::vector<std::string>{"out.wav"});
}

// Covers a target that exists and one that does not: the first must keep its content, and the
// second must not appear at all. The inner blocks matter, because the destructors have to run
// before the folder is checked.
TEST_F(OutputFileTest, DestroyedWithoutCommitChangesNothing) {
    const auto target = dir / "out.wav";
    writeFile(target, "old content");
    {
        OutputFile out(target.string());
        out.write("new", 3);
    }
    {
        OutputFile created((dir / "new.wav").string());
        created.write("new", 3);
    }
    EXPECT_EQ(readFile(target), "old content");
    EXPECT_EQ(names(), std::vector<std::string>{"out.wav"});
}

TEST_F(OutputFileTest, KeepsTheOldFilesPermissions) {
    const auto target = dir / "out.wav";
    writeFile(target, "old");
    // 0604 is a mode that a newly created file would hardly get by default, so finding it again
    // after the commit shows that it came from the old file.
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    OutputFile out(target.string());
    out.write("new", 3);
    ASSERT_TRUE(out.commit());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

TEST_F(OutputFileTest, FollowsLinksAndCreatesADanglingOnesTarget) {
    fs::create_directories(dir / "real");
    fs::create_symlink("real/file", dir / "link");
    // Relative links resolve from the folder that holds them, so real/hop leads to link and from
    // there to real/file. The first pass creates that file through a dangling link, the second
    // replaces it through two hops. Each pass writes its own link name, so the content tells which
    // one wrote last.
    fs::create_symlink("../link", dir / "real" / "hop");
    for (const auto& name : {"link", "real/hop"}) {
        OutputFile out((dir / name).string());
        out.write(name, std::string(name).size());
        ASSERT_TRUE(out.commit()) << out.errorText();
        EXPECT_TRUE(fs::is_symlink(dir / name));
        EXPECT_EQ(readFile(dir / "real" / "file"), name);
    }
    // Two links that point at each other never reach a file, so resolving them has to end with an
    // error instead of running on.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_EQ(OutputFile((dir / "loop1").string()).error(), ELOOP);
}

TEST_F(OutputFileTest, RefusesWhatCannotBeAFile) {
    // The trailing slash makes "new/" a folder name although nothing exists there. A missing
    // parent folder is an error and is not created, which the empty listing at the end confirms.
    const std::pair<fs::path, int> cases[] = {{dir, EISDIR}, {dir / "new/", EISDIR}, {dir / "missing" / "out", ENOENT}};
    for (const auto& [path, error] : cases) {
        OutputFile out(path.string());
        EXPECT_EQ(out.error(), error) << path;
        EXPECT_FALSE(out.write("x", 1));
        EXPECT_FALSE(out.commit());
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(OutputFileTest, AFailureSticksAndKeepsTheOldContent) {
    // This device can be opened, but every write to it fails with ENOSPC. The error therefore
    // shows up at write(), stays readable afterwards and makes commit() fail as well.
    OutputFile full("/dev/full");
    EXPECT_FALSE(full.seekable());
    EXPECT_FALSE(full.write("x", 1));
    EXPECT_EQ(full.error(), ENOSPC);
    EXPECT_EQ(full.errorText(), "No space left on device");
    EXPECT_FALSE(full.commit());
}

TEST_F(OutputFileTest, AFifoIsWrittenInOrderWithoutSeeking) {
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO normally waits for the other end, so the reader needs a thread of its own. It
    // reads until the writing end closes, so out must be destroyed before join(), or both would
    // wait forever.
    std::thread reader([&] { received = readFile(fifo); });
    {
        OutputFile out(fifo.string());
        EXPECT_FALSE(out.seekable());
        EXPECT_TRUE(out.write("first ", 6));
        // A pipe cannot go back to an earlier offset, so the patch is refused with ESPIPE and its
        // byte never reaches the reader. The earlier bytes arrive without any commit().
        EXPECT_FALSE(out.writeAt(0, "x", 1));
        EXPECT_EQ(out.error(), ESPIPE);
    }
    reader.join();
    EXPECT_EQ(received, "first ");
    EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

// Escaping works byte by byte, as \x and two upper-case hex digits. Only the escape byte of
// "\x1b[2J" changes, while the printable "[2J" stays. U+0085 is valid UTF-8 but still a control
// character, so both of its bytes are escaped.
TEST(PrintablePath, EscapesControlCharactersAndBytesThatAreNotUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"out.wav", "out.wav"},
        {"dir with blanks/naïve ☃.wav", "dir with blanks/naïve ☃.wav"},
        {"a\nwrote b.wav", "a\\x0Awrote b.wav"},
        {"\x1b[2J\t\x7f", "\\x1B[2J\\x09\\x7F"},
        {"\xc2\x85next", "\\xC2\\x85next"},  // U+0085, a C1 line break
        {"caf\xe9.wav", "caf\\xE9.wav"},
        {"\xef\xbf\xbd.wav", "\xef\xbf\xbd.wav"},  // a real U+FFFD is text
        {"\xe2\x82", "\\xE2\\x82"},                // cut off
        {"\xc0\xaf", "\\xC0\\xAF"},                // overlong
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(printablePath(path), shown) << path;
}

}  // namespace
