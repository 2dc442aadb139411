#include "foundation/threads/processor_info.h"

#include "foundation/threads/thread_pool.h"

#include <gtest/gtest.h>

namespace {

TProcessorInfo Machine(int32_t physical, int32_t logical)
{
    TProcessorInfo info;
    info.physicalCores = physical;
    info.logicalCores = logical;
    return info;
}

struct TResolveCase
{
    int32_t physical;
    int32_t logical;
    TThreadCount count;
    int32_t expected;
};

TEST(ProcessorInfoTest, ResolveThreadCountFollowsTheMachine)
{
    const TResolveCase cases[] = {
        // One core: every relative count gives one thread.
        {1, 1, {kOneThread, 0}, 1},
        {1, 1, {kHalfTheCores, 0}, 1},
        {1, 1, {kCoresMinusTwo, 0}, 1},
        {1, 1, {kCoresMinusOne, 0}, 1},
        {1, 1, {kAllCores, 0}, 1},
        {1, 1, {kHalfTheCoresMinusTwo, 0}, 1},
        {1, 1, {kHalfTheCoresMinusOne, 0}, 1},
        // Six cores.
        {6, 12, {kHalfTheCoresMinusTwo, 0}, 1},
        {6, 12, {kHalfTheCoresMinusOne, 0}, 2},
        {6, 12, {kHalfTheCores, 0}, 3},
        {6, 12, {kCoresMinusTwo, 0}, 4},
        {6, 12, {kCoresMinusOne, 0}, 5},
        {6, 12, {kAllCores, 0}, 6},
        // Divisions drop the remainder.
        {7, 7, {kHalfTheCores, 0}, 3},
        // Relative to the logical processors on request.
        {6, 12, {kAllCores, 1}, 12},
        {6, 12, {kHalfTheCoresMinusOne, 7}, 5},
        // Absolute counts ignore the machine.
        {6, 12, {1, 0}, 1},
        {6, 12, {40, 1}, 40},
        // Counts without meaning give one thread.
        {6, 12, {0, 0}, 1},
        {6, 12, {-8, 0}, 1},
        {6, 12, {-1000, 1}, 1},
    };
    for (const TResolveCase& c : cases) {
        EXPECT_EQ(ResolveThreadCount(c.count, Machine(c.physical, c.logical)), c.expected)
            << c.physical << " cores, count " << c.count.count << ", logical " << c.count.useLogicalCores;
    }
}

TEST(ProcessorInfoTest, ThisMachineIsDescribedConsistently)
{
    const TProcessorInfo& info = GetProcessorInfo();
    EXPECT_GE(info.physicalCores, 1);
    EXPECT_GE(info.logicalCores, info.physicalCores);
    EXPECT_GE(info.packages, 1);
    EXPECT_GT(info.cacheLineSize, 0);
    EXPECT_GT(info.totalMemory, 0u);
    // Kept for the run.
    EXPECT_EQ(&GetProcessorInfo(), &info);
    EXPECT_EQ(ResolveThreadCount({kAllCores, 0}), info.physicalCores);
    EXPECT_EQ(ResolveThreadCount({kAllCores, 1}), info.logicalCores);
}

TEST(ProcessorInfoTest, TaskCountForItemsSplitsInTens)
{
    struct TCase
    {
        int32_t threads;
        int64_t items;
        int32_t expected;
    };
    const TCase cases[] = {
        {8, 0, 0}, {8, 1, 1}, {8, 10, 1}, {8, 11, 2}, {8, 25, 3}, {2, 100, 2}, {8, 1000000, 8}, {8, -5, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TaskCountForItems(c.threads, c.items), c.expected) << c.threads << ", " << c.items;
}

} // namespace
