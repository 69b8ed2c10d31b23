/*
 * Checks the conversion of float samples to 16-bit PCM, the bytes of the WAV header, and how whole
 * files are written, replaced and cleaned up after a failure. The in-memory tests compare encoded
 * bytes with worked values, while the file tests share a fixture that gives each one a fresh
 * folder. Expected files are built here byte by byte, without the writer, so an error in the
 * writer cannot hide in the expectation.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>
#include <csignal>

#include "WavWriter.h"

using namespace vantrel;

namespace fs = std::filesystem;

namespace {

// Reads four bytes, lowest first; b must reach at + 3. The top byte is cast before its shift
// because it would otherwise be promoted to a signed int, which cannot hold 128 << 24.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WavFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("vantrel-wav-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(WavWriter, SampleConversion) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The values fit a scale of 32767 above zero and 32768 below, cut towards zero: 0.5 gives
    // 16383.5 and so 16383, while -0.5 gives exactly -16384. NaN is expected at the positive
    // limit.
    const std::vector<std::pair<float, std::int16_t>> cases{
        {1.0f, 32767},   {1.5f, 32767},     {nan, 32767},       {inf, 32767},         {-1.0f, -32768},
        {-2.0f, -32768}, {-inf, -32768},    {0.5f, 16383},      {-0.5f, -16384},      {0.0f, 0},
        {-0.0f, 0},      {1.0f / 32768, 0}, {-1.0f / 32769, 0}, {0.99999994f, 32766}, {-0.99999994f, -32767}};
    for (const auto& [x, expected] : cases) EXPECT_EQ(WavWriter::toPcm16(x), expected) << x;
}

TEST(WavWriter, Header) {
    for (const std::size_t n : {std::size_t(0), std::size_t(44100)}) {
        const auto bytes = WavWriter::encode(std::vector<float>(n, 0.25f));
        ASSERT_EQ(bytes.size(), 44 + 2 * n);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes.
        EXPECT_EQ(u32At(bytes, 4), 36 + 2 * n);
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32At(bytes, 16), 16u);
        // Two 16-bit fields are read as one number, the earlier one in the low half.
        EXPECT_EQ(u32At(bytes, 20), 1u | 1u << 16);  // PCM, mono
        EXPECT_EQ(u32At(bytes, 24), 44100u);
        EXPECT_EQ(u32At(bytes, 28), 88200u);
        EXPECT_EQ(u32At(bytes, 32), 2u | 16u << 16);  // block align, bits
        EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
        EXPECT_EQ(u32At(bytes, 40), 2 * n);
    }
    const auto one = WavWriter::encode({-0.5f});
    EXPECT_EQ(one[44], 0x00);  // -16384 little-endian
    EXPECT_EQ(one[45], 0xC0);
}

// The bytes of a file of n samples cycling through conversions worked out by
// hand, laid out as the format's table says.
std::pair<std::vector<float>, std::vector<std::uint8_t>> workedFile(std::size_t n) {
    // Negative results are written as their two's complement: 0x10000 - 16384 is 0xC000.
    const std::pair<float, std::uint16_t> worked[] = {
        {0.5f, 16383}, {-0.5f, 0x10000 - 16384}, {1.0f, 32767}, {-1.0f, 0x10000 - 32768}, {0.0f, 0}, {0.25f, 8191}};
    const auto le = [](std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
    };
    std::vector<std::uint8_t> bytes;
    for (const char c : std::string("RIFF")) bytes.push_back(std::uint8_t(c));
    le(bytes, std::uint32_t(36 + 2 * n), 4);
    for (const char c : std::string("WAVEfmt ")) bytes.push_back(std::uint8_t(c));
    for (const auto& [value, size] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {44100u, 4}, {88200u, 4}, {2u, 2}, {16u, 2}})
        le(bytes, value, size);
    for (const char c : std::string("data")) bytes.push_back(std::uint8_t(c));
    le(bytes, std::uint32_t(2 * n), 4);
    std::vector<float> samples;
    for (std::size_t k = 0; k < n; ++k) {
        const auto& [x, pcm] = worked[k % std::size(worked)];
        samples.push_back(x);
        le(bytes, pcm, 2);
    }
    return {samples, bytes};
}

TEST_F(WavFile, WritesAndReplacesWholeFile) {
    const auto path = dir / "out.wav";
    // Lengths below, at and above the sizes a write is split into.
    for (const std::size_t n : {0, 3, 32768, 100003}) {
        // The old 300000 bytes exceed the largest new file, 44 + 2 * 100003 = 200050, so a write
        // that did not truncate would leave a tail and fail the comparison.
        std::ofstream(path) << std::string(300000, 'x');  // longer than any of them
        const auto [samples, expected] = workedFile(n);
        const auto result = WavWriter::write(samples, path.string());
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(readFile(path) == expected) << n;
    }
}

TEST_F(WavFile, ReportsFailuresWithoutLeavingAFile) {
    const auto missing = dir / "no-such-dir" / "out.wav";
    const auto result = WavWriter::write({0.0f}, missing.string());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "No such file or directory");
    EXPECT_EQ(result.systemError, ENOENT);
    EXPECT_FALSE(fs::exists(missing));

    // This device opens normally but refuses written data, so the error arises after the open.
    const auto full = WavWriter::write({0.0f}, "/dev/full");
    EXPECT_FALSE(full.ok);
    EXPECT_EQ(full.error, "No space left on device");
}

TEST_F(WavFile, FailedWriteRemovesTheFileItCreated) {
    // A file size limit makes the write fail part-way through.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process; ignored, it lets the write return an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again without privileges. The 2044 bytes
    // needed cannot fit in 100.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto path = dir / "big.wav";
    const auto result = WavWriter::write(std::vector<float>(1000, 0.5f), path.string());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler apply to the whole process, so both are restored before the checks.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "File too large");
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
