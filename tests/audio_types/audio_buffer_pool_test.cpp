#include "audio_types/audio_buffer_pool.h"

#include "tests/audio_types/value_pool_test_access.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TBlock = TRetainPtr<TAudioBufferRecord>;
using LockFree::TValuePoolTestAccess;

class AudioBufferPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { LockFree::SetRefillPoster(&DropRefill); }
    void TearDown() override { LockFree::SetRefillPoster(nullptr); }
};

void ExpectWellFormed(const TBlock& block, int32_t channels, int32_t frames)
{
    ASSERT_TRUE(block);
    const TSampleBuffer<double>& buffer = block->buffer;
    EXPECT_EQ(buffer.channelCount(), channels);
    EXPECT_EQ(buffer.length(), frames);
    EXPECT_EQ(buffer.reserve(), 0);
    EXPECT_EQ(buffer.allocatedChannels(), channels);
    EXPECT_EQ(block->filledFrames, 0);
    for (int32_t c = 0; c < channels; ++c) {
        EXPECT_EQ(buffer.channel(c), buffer.channelArrays()[c].data()) << c;
        EXPECT_GE(buffer.channelArrays()[c].size(), frames) << c;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.channel(c)) % 64, 0u) << c;
    }
}

TEST_F(AudioBufferPoolTest, PrefillStocksPartsAndTwiceAsManyArrays)
{
    const struct
    {
        int32_t blocks;
        int32_t partsThreshold;
        int32_t arrayThreshold;
    } cases[] = {{800, 160, 320}, {4, 0, 1}, {0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocks);
        TAudioBufferPool pool("TAudioEngine::RealTimeBufferPool", 2048);
        pool.prefill(c.blocks);
        EXPECT_GE(pool.partsPool().stockCount(), c.blocks);
        EXPECT_GE(pool.arrayPool().stockCount(), 2 * c.blocks);
        EXPECT_EQ(pool.partsPool().lowStockThreshold(), c.partsThreshold);
        EXPECT_EQ(pool.arrayPool().lowStockThreshold(), c.arrayThreshold);
        EXPECT_EQ(pool.partsPool().name(), "TAudioEngine::RealTimeBufferPool-audioBufferPart");
        EXPECT_EQ(pool.arrayPool().name(), "TAudioEngine::RealTimeBufferPool-rawBuffer");
    }
}

TEST_F(AudioBufferPoolTest, PrefillOfFourNeverAsksForParts)
{
    TAudioBufferPool pool("TPatchBay", 64);
    pool.prefill(4);
    EXPECT_FALSE(TValuePoolTestAccess::compensationArmed(pool.partsPool()));
    EXPECT_TRUE(TValuePoolTestAccess::compensationArmed(pool.arrayPool()));
}

TEST_F(AudioBufferPoolTest, TakenBlocksHaveTheAskedChannelsOfTheBlockLength)
{
    TAudioBufferPool pool("TPatchBay", 512);
    pool.prefill(16);
    pool.prepareCurrentThread();
    for (int32_t channels : {1, 2, 6, 8, 0, -1}) {
        SCOPED_TRACE(channels);
        TBlock block = pool.takeBuffer(channels);
        ExpectWellFormed(block, std::max(channels, 0), 512);
        EXPECT_EQ(block->referenceCount(), 1);
        EXPECT_EQ(block->pool(), &pool);
    }
}

TEST_F(AudioBufferPoolTest, RecycledBlockComesBackReset)
{
    TAudioBufferPool pool("TPatchBay", 128);
    pool.prepareCurrentThread();
    TBlock block = pool.takeBuffer(4);
    TAudioBufferRecord* record = block.get();
    block->filledFrames = 100;
    block->position = 4096;
    block->flag = true;
    TBlock second = block;
    EXPECT_EQ(record->referenceCount(), 2);
    block.reset();
    second.reset();
    // Resting in the pool with the one reference of its parts value.
    EXPECT_EQ(record->referenceCount(), 1);

    TBlock again = pool.takeBuffer(2);
    ASSERT_EQ(again.get(), record); // no stock: the thread's own stack serves last in, first out
    ExpectWellFormed(again, 2, 128);
    // Position and flag travel on; users set them after a take.
    EXPECT_EQ(again->position, 4096);
    EXPECT_TRUE(again->flag);
}

TEST_F(AudioBufferPoolTest, ContainersGrowOnceForMoreChannelsThanBefore)
{
    TAudioBufferPool pool("TPatchBay", 256);
    pool.prepareCurrentThread();
    TBlock block = pool.takeBuffer(8);
    ExpectWellFormed(block, 8, 256);
    TAudioBufferRecord* record = block.get();
    const void* arrays = block->buffer.channelArrays().data();
    const void* pointers = block->buffer.channelPointers();
    block.reset();

    ExpectRealTime([&] { block = pool.takeBuffer(8); });
    ASSERT_EQ(block.get(), record);
    EXPECT_EQ(block->buffer.channelArrays().data(), arrays);
    EXPECT_EQ(block->buffer.channelPointers(), pointers);
    ExpectWellFormed(block, 8, 256);
}

TEST_F(AudioBufferPoolTest, TakeAndReleaseNeitherAllocateNorLockAfterWarmUp)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "the sanitizer owns the allocator and the locks";
    TAudioBufferPool pool("TAudioEngine::RealTimeBufferPool", 2048);
    pool.prefill(100);
    pool.prepareCurrentThread();
    std::vector<TBlock> blocks(12);
    ExpectRealTime([&] {
        for (int round = 0; round < 200; ++round) {
            for (std::size_t i = 0; i < blocks.size(); ++i)
                blocks[i] = pool.takeBuffer(1 + static_cast<int32_t>(i % 6));
            for (TBlock& block : blocks)
                block.reset();
        }
    });
}

// The engine's thread takes from more than one pool of the same value types.
TEST_F(AudioBufferPoolTest, TwoPoolsOnOneThreadNeitherAllocateNorLock)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "the sanitizer owns the allocator and the locks";
    TAudioBufferPool engine("TAudioEngine::RealTimeBufferPool", 512);
    TAudioBufferPool patchBay("TPatchBay", 256);
    for (TAudioBufferPool* pool : {&engine, &patchBay}) {
        pool->prefill(20);
        pool->prepareCurrentThread();
    }
    TBlock first = engine.takeBuffer(2);
    TBlock second = patchBay.takeBuffer(2);
    ExpectRealTime([&] {
        for (int round = 0; round < 50; ++round) {
            first = engine.takeBuffer(2);
            second = patchBay.takeBuffer(2);
        }
    });
    EXPECT_EQ(first->buffer.length(), 512);
    EXPECT_EQ(second->buffer.length(), 256);
}

TEST_F(AudioBufferPoolTest, BlockReleasedAfterThePoolWentIsFreed)
{
    auto pool = std::make_unique<TAudioBufferPool>("TPatchBay", 64);
    pool->prefill(2);
    TBlock block = pool->takeBuffer(2);
    TBlock other = pool->takeBuffer(1);
    pool.reset();
    EXPECT_EQ(block->pool(), nullptr);
    block->buffer.channel(1)[63] = 1.0; // the block stays usable
    block.reset();
    other.reset(); // the sanitizer build checks that both are freed once
}

TEST_F(AudioBufferPoolTest, BlocksOutnumberingTheNodesAreFreedOnRelease)
{
    TAudioBufferPool pool("TPatchBay", 32);
    pool.prepareCurrentThread();
    std::vector<TBlock> blocks;
    for (int i = 0; i < 40; ++i)
        blocks.push_back(pool.takeBuffer(2)); // most made in an emergency
    blocks.clear();
    for (int i = 0; i < 40; ++i)
        blocks.push_back(pool.takeBuffer(3));
    for (const TBlock& block : blocks)
        ExpectWellFormed(block, 3, 32);
}

// Producers take blocks and hand them to consumers that release them, as the
// engine hands blocks to the device thread.
TEST_F(AudioBufferPoolTest, BlocksTakenOnOneThreadAndReleasedOnAnother)
{
    constexpr int kProducers = 2;
    constexpr int kBlocksEach = 4000;
    TAudioBufferPool pool("TAudioEngine::RealTimeBufferPool", 64);
    pool.prefill(64);
    std::mutex mutex;
    std::deque<TBlock> handOver;
    std::atomic<int> producersDone{0};
    std::atomic<int> released{0};
    std::atomic<int> malformed{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p) {
        threads.emplace_back([&, p] {
            pool.prepareCurrentThread();
            for (int i = 0; i < kBlocksEach; ++i) {
                const int32_t channels = 1 + (i + p) % 8;
                TBlock block = pool.takeBuffer(channels);
                if (block->buffer.channelCount() != channels || block->buffer.channel(channels - 1) == nullptr)
                    malformed.fetch_add(1);
                block->buffer.channel(0)[0] = i;
                std::lock_guard lock(mutex);
                handOver.push_back(std::move(block));
            }
            producersDone.fetch_add(1);
        });
    }
    threads.emplace_back([&] {
        pool.prepareCurrentThread();
        for (;;) {
            TBlock block;
            {
                std::lock_guard lock(mutex);
                if (!handOver.empty()) {
                    block = std::move(handOver.front());
                    handOver.pop_front();
                }
            }
            if (block) {
                block.reset();
                released.fetch_add(1);
            } else if (producersDone.load() == kProducers) {
                std::lock_guard lock(mutex);
                if (handOver.empty())
                    return;
            } else {
                std::this_thread::yield();
            }
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(released.load(), kProducers * kBlocksEach);
    EXPECT_EQ(malformed.load(), 0);
}

// The pool's owner destroys it while another thread still releases blocks.
TEST_F(AudioBufferPoolTest, ReleasesRacingTheDestructionAreSafe)
{
    for (int round = 0; round < 20; ++round) {
        auto pool = std::make_unique<TAudioBufferPool>("TPatchBay", 16);
        std::vector<TBlock> blocks;
        for (int i = 0; i < 30; ++i)
            blocks.push_back(pool->takeBuffer(2));
        std::atomic<bool> go{false};
        std::thread releaser([&] {
            while (!go.load())
                std::this_thread::yield();
            for (TBlock& block : blocks)
                block.reset();
        });
        go.store(true);
        pool.reset();
        releaser.join();
    }
}

} // namespace
