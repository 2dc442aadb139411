#include "audio_types/raw_buffer.h"

#include "tests/support/allocation_counter.h"
#include "foundation/system/exception.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using TDoubleArray = TRawBuffer<double, 64>;

bool IsAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

void FillArray(TDoubleArray& array, double first)
{
    for (int32_t i = 0; i < array.size(); ++i)
        array.data()[i] = first + i;
}

bool Counts(const TDoubleArray& array, int32_t from, int32_t to, double first)
{
    for (int32_t i = from; i < to; ++i) {
        if (array.data()[i] != first + i)
            return false;
    }
    return true;
}

bool AllZero(const double* samples, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        if (samples[i] != 0.0)
            return false;
    }
    return true;
}

TEST(RawBufferTest, NewArrayIsEmptyWithStampMinusOne)
{
    TDoubleArray array;
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_FALSE(array.isAllocated());
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.stamp(), -1);
}

TEST(RawBufferTest, DataIsAlignedAndClearedWhenAskedAtEverySize)
{
    for (int32_t frames : {0, 1, 7, 31, 32, 33, 100, 4097}) {
        SCOPED_TRACE(frames);
        TDoubleArray array(frames, true);
        EXPECT_TRUE(array.isAllocated());
        EXPECT_TRUE(IsAligned(array.data()));
        EXPECT_EQ(array.size(), frames);
        EXPECT_EQ(array.capacity(), frames);
        EXPECT_TRUE(AllZero(array.data(), 0, frames));

        TRawBuffer<float, 64> floats(frames, true);
        EXPECT_TRUE(IsAligned(floats.data()));
    }
}

TEST(RawBufferTest, ResizeWithinCapacityKeepsTheBlockAndNeverClears)
{
    TDoubleArray array(100, false);
    FillArray(array, 1.0);
    double* data = array.data();

    EXPECT_EQ(array.resize(100, true), data);
    EXPECT_TRUE(Counts(array, 0, 100, 1.0));

    EXPECT_EQ(array.resize(50, true), data);
    EXPECT_EQ(array.size(), 50);
    EXPECT_EQ(array.capacity(), 100);
    EXPECT_EQ(array.resize(80, true), data);
    EXPECT_EQ(array.capacity(), 100);
    EXPECT_TRUE(Counts(array, 0, 80, 1.0));
}

TEST(RawBufferTest, ResizeBeyondCapacityMakesANewBlock)
{
    TDoubleArray array(10, false);
    FillArray(array, 1.0);
    array.resize(200, true);
    EXPECT_EQ(array.size(), 200);
    EXPECT_EQ(array.capacity(), 200);
    EXPECT_TRUE(AllZero(array.data(), 0, 200));
}

TEST(RawBufferTest, GrowKeepsTheSamplesAndClearsOnlyNewFrames)
{
    const struct
    {
        int32_t from;
        int32_t to;
    } cases[] = {{1, 2}, {5, 33}, {32, 33}, {40, 41}, {100, 5000}, {3, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        TDoubleArray array(c.from, false);
        FillArray(array, 10.0);
        array.setStamp(77);
        array.grow(c.to, true);
        EXPECT_TRUE(IsAligned(array.data()));
        EXPECT_EQ(array.size(), c.to);
        EXPECT_EQ(array.capacity(), c.to);
        EXPECT_TRUE(Counts(array, 0, c.from, 10.0));
        EXPECT_TRUE(AllZero(array.data(), c.from, c.to));
        EXPECT_EQ(array.stamp(), 77);
    }
}

TEST(RawBufferTest, GrowWithinCapacityZeroesTheFramesItAdds)
{
    TDoubleArray array(64, false);
    FillArray(array, 1.0); // stale samples beyond the size below
    double* data = array.data();
    array.grow(10, true);
    EXPECT_EQ(array.size(), 10);
    EXPECT_EQ(array.grow(50, true), data);
    EXPECT_TRUE(Counts(array, 0, 10, 1.0));
    EXPECT_TRUE(AllZero(array.data(), 10, 50));
    array.grow(60, false);
    EXPECT_TRUE(Counts(array, 50, 60, 1.0));
}

TEST(RawBufferTest, GrowOfAnEmptyArrayAllocates)
{
    TDoubleArray array;
    array.grow(40, true);
    EXPECT_EQ(array.size(), 40);
    EXPECT_TRUE(AllZero(array.data(), 0, 40));
}

TEST(RawBufferTest, CopyTakesSizeSamplesAndStamp)
{
    for (int32_t frames : {3, 32, 33, 1000}) {
        TDoubleArray array(frames * 2, false);
        array.resize(frames, false);
        FillArray(array, -5.0);
        array.setStamp(123);
        const TDoubleArray copy(array);
        EXPECT_NE(copy.data(), array.data());
        EXPECT_TRUE(IsAligned(copy.data()));
        EXPECT_EQ(copy.size(), frames);
        EXPECT_EQ(copy.capacity(), frames);
        EXPECT_TRUE(Counts(copy, 0, frames, -5.0));
        EXPECT_EQ(copy.stamp(), 123);
    }
    TDoubleArray empty;
    empty.setStamp(4);
    const TDoubleArray copy(empty);
    EXPECT_FALSE(copy.isAllocated());
    EXPECT_EQ(copy.stamp(), 4);
}

TEST(RawBufferTest, MovesExchangeEverything)
{
    TDoubleArray source(16, true);
    source.setStamp(9);
    double* data = source.data();
    TDoubleArray moved(std::move(source));
    EXPECT_EQ(moved.data(), data);
    EXPECT_EQ(moved.stamp(), 9);
    EXPECT_FALSE(source.isAllocated());
    EXPECT_EQ(source.stamp(), -1);

    TDoubleArray target(8, false);
    target.setStamp(3);
    target = std::move(moved);
    EXPECT_EQ(target.data(), data);
    EXPECT_EQ(target.size(), 16);
    EXPECT_EQ(target.stamp(), 9);
    EXPECT_FALSE(moved.isAllocated());
    EXPECT_EQ(moved.stamp(), 3);
}

TEST(RawBufferTest, FreeKeepsTheStamp)
{
    TDoubleArray array(16, false);
    array.setStamp(5);
    array.free();
    EXPECT_FALSE(array.isAllocated());
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.capacity(), 0);
    EXPECT_EQ(array.stamp(), 5);
}

TEST(RawBufferTest, NegativeCountsCountAsZero)
{
    TDoubleArray array(8, false);
    array.grow(-3, false);
    EXPECT_EQ(array.size(), 0);
    TDoubleArray fresh;
    fresh.resize(-1, true);
    EXPECT_EQ(fresh.size(), 0);
    EXPECT_EQ(fresh.capacity(), 0);
}

TEST(RawBufferTest, AllocationFailureRaisesOutOfMemoryAndLeavesASoundArray)
{
    if (!TAllocationCounter::available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    TLogCapture capture; // keeps the "will throw" lines out of the test output
    const auto expectOutOfMemory = [](auto&& operation) {
        TAllocationCounter::failNextAllocation();
        try {
            operation();
            ADD_FAILURE() << "no exception";
        } catch (const TException& exception) {
            EXPECT_EQ(exception.message, "Out of memory");
            EXPECT_EQ(exception.code, 0);
        }
    };

    TDoubleArray fresh;
    expectOutOfMemory([&] { fresh.resize(10, true); });
    EXPECT_FALSE(fresh.isAllocated());
    EXPECT_EQ(fresh.size(), 0);

    // A failed realloc keeps the old block and its samples.
    TDoubleArray array(8, false);
    FillArray(array, 2.0);
    double* data = array.data();
    expectOutOfMemory([&] { array.grow(100000, true); });
    EXPECT_EQ(array.data(), data);
    EXPECT_EQ(array.size(), 8);
    EXPECT_EQ(array.capacity(), 8);
    EXPECT_TRUE(Counts(array, 0, 8, 2.0));
}

} // namespace
