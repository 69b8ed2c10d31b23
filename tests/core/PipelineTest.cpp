#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

#include "Pipeline.h"
#include "WorkerThread.h"

using namespace vantrel;

namespace {

// Each case runs on the caller's thread with a worker kept across runs, as
// an engine keeps one, and on the caller's thread alone.
class Pipeline : public ::testing::TestWithParam<bool> {
protected:
    WorkerThread* worker() { return GetParam() ? &m_worker : nullptr; }

private:
    WorkerThread m_worker;
};

// Each block holds its index and a mark per part; consume checks that it sees
// the blocks in order, produced and with every part done.
TEST_P(Pipeline, ConsumesEveryBlockInOrderAfterAllItsParts) {
    constexpr std::size_t parts = 5, depth = 3;
    struct Block {
        std::size_t index;
        std::array<std::size_t, parts> marks;
    };
    vantrel::Pipeline::Ring<Block, depth> ring;  // one for every run, as a renderer keeps it
    for (const std::size_t count : {0, 1, 2, 3, 4, 7, 100}) {
        std::vector<std::size_t> consumed;
        std::atomic<int> shares{0};
        const bool done = vantrel::Pipeline::run<parts>(
            worker(), ring, count,
            [](std::size_t k, Block& block) {
                block.index = k;
                block.marks.fill(0);
            },
            [&](std::size_t k, Block& block, std::size_t part) {
                block.marks[part] = k * parts + part + 1;
                ++shares;
            },
            [&](std::size_t k, const Block& block) {
                EXPECT_EQ(block.index, k);
                for (std::size_t part = 0; part < parts; ++part) EXPECT_EQ(block.marks[part], k * parts + part + 1);
                consumed.push_back(k);
            });
        EXPECT_TRUE(done);
        ASSERT_EQ(consumed.size(), count);
        for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(consumed[k], k);
        EXPECT_EQ(shares, int(count * parts)) << count;
    }
}

// Cancelled from inside the producer: no block after it is produced, the
// blocks before it are all consumed in order, and run reports the stop.
TEST_P(Pipeline, StopsProducingOnceCancelled) {
    struct Block {
        std::size_t index;
    };
    vantrel::Pipeline::Ring<Block> ring;
    for (const std::size_t stopAt : {1, 5, 50}) {
        std::atomic<bool> cancelled{false};
        std::vector<std::size_t> produced, consumed;
        const bool done = vantrel::Pipeline::run<2>(
            worker(), ring, 100,
            [&](std::size_t k, Block& block) {
                block.index = k;
                produced.push_back(k);
                if (k + 1 == stopAt) cancelled = true;
            },
            [](std::size_t, Block&, std::size_t) {},
            [&](std::size_t k, const Block& block) {
                EXPECT_EQ(block.index, k);
                consumed.push_back(k);
            },
            &cancelled);
        EXPECT_FALSE(done);
        EXPECT_EQ(produced.size(), stopAt) << "cancelled in block " << stopAt;
        EXPECT_EQ(consumed, produced);
    }
}

TEST_P(Pipeline, ForEachVisitsEveryIndexOnce) {
    for (const std::size_t count : {0, 1, 1000}) {
        std::vector<std::atomic<int>> visits(count);
        vantrel::Pipeline::forEach(worker(), count, [&](std::size_t k) { ++visits[k]; });
        for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(visits[k], 1) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, Pipeline, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithWorker" : "CallerAlone"; });

}  // namespace
