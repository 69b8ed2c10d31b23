/*
 * Checks that a sample buffer starts at zero, keeps its samples when it shrinks and grows back
 * within its memory, and is zero again once it outgrows that memory.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SampleBuffer.h"

using namespace vantrel;

namespace {

TEST(SampleBuffer, StartsAtZeroAndKeepsWhatItHoldsWhenItGrows) {
    EXPECT_TRUE(SampleBuffer(0).samples().empty());

    // 24 MB of doubles, a little over eleven such pages.
    constexpr std::size_t n = 3'000'000;  // several 2 MiB pages
    SampleBuffer buffer(n);
    const auto samples = buffer.samples();
    ASSERT_EQ(samples.size(), n);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](double x) { return x == 0; }));

    std::fill(samples.begin(), samples.end(), 1.0);
    // Halving and growing back must leave the ones in the upper half too.
    buffer.resize(n / 2);
    buffer.resize(n);
    const auto again = buffer.samples();
    EXPECT_TRUE(std::all_of(again.begin(), again.end(), [](double x) { return x == 1; }));
    buffer.resize(2 * n);  // beyond its memory: fresh, and zero
    const auto grown = buffer.samples();
    EXPECT_TRUE(std::all_of(grown.begin(), grown.end(), [](double x) { return x == 0; }));
}

}  // namespace
