// The pool of port buffer containers that carries playback output to the
// device: preparation for a port layout, generations, the container's
// shape, and taking and giving back on an audio thread.

#include "source/audio_engine/port_buffers/port_buffer_container.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TPorts final : public IPortSource
{
public:
    explicit TPorts(std::vector<int32_t> channels)
        : channels(std::move(channels))
    {
    }
    int32_t portChannelCount(int32_t port) const override
    {
        return port >= 0 && port < int32_t(channels.size()) ? channels[std::size_t(port)] : 0;
    }

    std::vector<int32_t> channels;
};

TEST(PortBufferContainerPool, AContainerHasOneBufferPerChannelOfEveryPortOfTheLayout)
{
    TPortBufferContainerPool pool;
    const TPorts ports({2, 1, 6});
    pool.prepare(2, MakePortLayoutWord(4, 256), &ports);
    TRetainPtr<TPortBufferContainer> container = pool.take();
    ASSERT_TRUE(container);
    EXPECT_EQ(container->blockFrames, 256);
    EXPECT_EQ(container->limit, 1024);
    EXPECT_EQ(container->position, -1);
    EXPECT_EQ(container->payload, nullptr);
    EXPECT_EQ(container->pool, &pool);
    EXPECT_EQ(container->generation, pool.generation());
    ASSERT_EQ(container->ports.size(), 4);
    const int32_t expected[] = {2, 1, 6, 0}; // a port beyond the source's list has none
    for (int32_t p = 0; p < 4; ++p) {
        ASSERT_EQ(container->ports[p].size(), expected[p]) << p;
        for (const auto& channel : container->ports[p]) {
            ASSERT_EQ(channel.size(), 256);
            EXPECT_EQ(channel.data()[255], 0.0);
        }
    }
    container->ports[2][5].data()[7] = 0.5;
    container->ports[0][0].data()[0] = 1.0;
    container->clear();
    EXPECT_EQ(container->ports[2][5].data()[7], 0.0);
    EXPECT_EQ(container->ports[0][0].data()[0], 0.0);
}

TEST(PortBufferContainerPool, PreparingAgainMakesContainersOnlyForMoreOrForANewLayout)
{
    TPortBufferContainerPool pool;
    const TPorts ports({2});
    const uint64_t layout = MakePortLayoutWord(1, 128);
    pool.prepare(4, layout, &ports);
    EXPECT_EQ(pool.lowStockThreshold(), 1);
    const int64_t made = pool.madeCount();
    const uint64_t generation = pool.generation();
    EXPECT_GE(pool.stockCount(), 4);

    pool.prepare(4, layout, &ports);
    EXPECT_EQ(pool.madeCount(), made) << "the same layout with enough containers";

    pool.prepare(12, layout, &ports);
    EXPECT_GT(pool.madeCount(), made);
    EXPECT_EQ(pool.generation(), generation) << "more containers of the same layout";
    EXPECT_EQ(pool.lowStockThreshold(), 2);
    EXPECT_GE(pool.stockCount(), 12);
}

TEST(PortBufferContainerPool, ANewBlockSizeDropsThePooledContainersAndDeletesOnesStillInUse)
{
    TPortBufferContainerPool pool;
    const TPorts ports({2});
    pool.prepare(4, MakePortLayoutWord(1, 128), &ports);
    TRetainPtr<TPortBufferContainer> held = pool.take();
    const uint64_t oldGeneration = held->generation;

    pool.prepare(4, MakePortLayoutWord(1, 512), &ports);
    EXPECT_NE(pool.generation(), oldGeneration);
    held.reset(); // stale: deleted, not pooled
    for (int32_t i = 0; i < 50; ++i) {
        TRetainPtr<TPortBufferContainer> taken = pool.take();
        ASSERT_EQ(taken->generation, pool.generation()) << i;
        ASSERT_EQ(taken->blockFrames, 512) << i;
    }
}

TEST(PortBufferContainerPool, TwentyPortsLiveOnTheHeapBeyondTheInlineRoom)
{
    TPortBufferContainerPool pool;
    const TPorts ports(std::vector<int32_t>(20, 2));
    pool.prepare(1, MakePortLayoutWord(20, 64), &ports);
    TRetainPtr<TPortBufferContainer> container = pool.take();
    ASSERT_EQ(container->ports.size(), 20);
    EXPECT_GE(container->ports.capacity(), 20);
    for (int32_t p = 0; p < 20; ++p) {
        ASSERT_EQ(container->ports[p].size(), 2);
        EXPECT_EQ(container->ports[p][1].size(), 64);
    }
}

TEST(PortBufferContainerPool, AnAttachedThreadTakesAndGivesBackWithoutAllocating)
{
    TPortBufferContainerPool pool;
    const TPorts ports({2, 2});
    pool.prepare(16, MakePortLayoutWord(2, 256), &ports);
    pool.attachCurrentThread();
    TPortBufferContainer* first = nullptr;
    ExpectRealTime([&] {
        for (int32_t round = 0; round < 20; ++round) {
            TRetainPtr<TPortBufferContainer> a = pool.take();
            TRetainPtr<TPortBufferContainer> b = pool.take();
            a->clear();
            if (round == 0)
                first = a.get();
        }
    });
    EXPECT_NE(first, nullptr);
}

TEST(PortBufferContainerPool, AContainerWithoutPoolIsDeletedByItsLastRelease)
{
    TRetainPtr<TPortBufferContainer> loose(new TPortBufferContainer);
    TRetainPtr<TPortBufferContainer> second = loose;
    EXPECT_EQ(loose->count.load(), 2);
    second.reset();
    EXPECT_EQ(loose->count.load(), 1);
    loose.reset(); // deleted; the leak check of a sanitizer build sees the rest
}

} // namespace
