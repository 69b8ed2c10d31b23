#include <gtest/gtest.h>

#include <algorithm>

#include "SampleBuffer.h"

namespace {

TEST(SampleBuffer, StartsAtZeroAndHandsBackOnlyWhatItIsAskedTo) {
    EXPECT_TRUE(SampleBuffer(0).samples().empty());

    constexpr std::size_t n = 3'000'000;  // several 2 MiB pages
    SampleBuffer buffer(n);
    const auto samples = buffer.samples();
    ASSERT_EQ(samples.size(), n);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](double x) { return x == 0; }));

    std::fill(samples.begin(), samples.end(), 1.0);
    constexpr std::size_t end = 1'234'567;
    buffer.releaseBefore(end);
    EXPECT_EQ(samples[0], 0.0);  // its page went back and reads as a fresh one
    EXPECT_TRUE(std::all_of(samples.begin() + end, samples.end(), [](double x) { return x == 1; }));
}

}  // namespace
