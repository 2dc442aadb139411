#include "source/audio_engine/events/event_queue_registry.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/events/spsc_bounded_queue.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its live copies, so that every destruction is seen.
struct TCounted
{
    static inline int live = 0;
    TCounted() { ++live; }
    explicit TCounted(int v)
        : value(v)
    {
        ++live;
    }
    TCounted(const TCounted& other)
        : value(other.value)
    {
        ++live;
    }
    TCounted& operator=(const TCounted&) = default;
    ~TCounted() { --live; }
    int value = 0;
};

TEST(SpScBoundedQueue, HoldsItsCapacityAndRefusesOneMore)
{
    TEventQueue ring(20);
    EXPECT_EQ(ring.capacity(), 20);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(ring.push(TAny(i))) << i;
    TAny extra(99);
    EXPECT_FALSE(ring.push(std::move(extra)));
    EXPECT_EQ(*extra.get<int>(), 99) << "a refused value stays with the caller";
    TAny taken;
    ASSERT_TRUE(ring.pop(taken));
    EXPECT_EQ(*taken.get<int>(), 0);
    EXPECT_TRUE(ring.push(TAny(20)));
    EXPECT_FALSE(ring.push(TAny(21)));
}

TEST(SpScBoundedQueue, IndicesWrapAndKeepTheOrder)
{
    TEventQueue ring(3);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(ring.push(TAny(i)));
        TAny taken;
        ASSERT_TRUE(ring.pop(taken));
        ASSERT_EQ(*taken.get<int>(), i);
    }
    TAny nothing;
    EXPECT_FALSE(ring.pop(nothing));
    EXPECT_TRUE(ring.isEmpty());
}

TEST(SpScBoundedQueue, DestroyingAFullRingDestroysEachEventOnce)
{
    {
        auto ring = TEventQueue::create(5);
        for (int i = 0; i < 4; ++i)
            ring->push(TAny(TCounted(i)));
        EXPECT_EQ(TCounted::live, 4);
        TAny taken;
        ring->pop(taken);
        taken.reset();
        EXPECT_EQ(TCounted::live, 3);
        EXPECT_EQ(ring->clear(), 3);
        EXPECT_EQ(TCounted::live, 0);
        ring->push(TAny(TCounted(7)));
    }
    EXPECT_EQ(TCounted::live, 0);
}

TEST(SpScBoundedQueue, ARingWithoutRoomRefusesEverything)
{
    TEventQueue ring(0);
    EXPECT_EQ(ring.capacity(), 0);
    EXPECT_FALSE(ring.push(TAny(1)));
    TAny taken;
    EXPECT_FALSE(ring.pop(taken));
}

TEST(SpScBoundedQueue, AProducerAndAConsumerThreadPassEveryValueInOrder)
{
    LockFree::TSpScBoundedQueue<int64_t> ring(64);
    constexpr int64_t count = 200000;
    std::thread producer([&] {
        for (int64_t i = 0; i < count;) {
            int64_t value = i;
            if (ring.push(std::move(value)))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    int64_t expected = 0;
    bool inOrder = true;
    while (expected < count) {
        int64_t value = -1;
        if (ring.pop(value)) {
            inOrder = inOrder && value == expected;
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
}

TEST(SpScBoundedQueue, PushAndTakeOfEventsNeitherAllocateNorLock)
{
    TEventQueue ring(8);
    ExpectRealTime([&] {
        for (int i = 0; i < 100; ++i) {
            ring.push(TAny(EventId::CancelProcessing_tag{}));
            ring.push(TAny(TVstTimeMetrics{}));
            TAny taken;
            ring.pop(taken);
            ring.pop(taken);
        }
    });
}

TEST(MpScBoundedQueue, ManyProducersDeliverEveryValueExactlyOnce)
{
    LockFree::TMpScBoundedQueue<int64_t> ring(32);
    constexpr int producers = 4;
    constexpr int64_t perProducer = 20000;
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&ring, p] {
            for (int64_t i = 0; i < perProducer;) {
                if (ring.push(p * perProducer + i))
                    ++i;
                else
                    std::this_thread::yield();
            }
        });
    }
    std::vector<int64_t> lastOf(producers, -1);
    std::vector<char> seen(std::size_t(producers * perProducer), 0);
    int64_t received = 0;
    bool ordered = true;
    while (received < producers * perProducer) {
        int64_t value = 0;
        if (!ring.pop(value))
            continue;
        const int p = int(value / perProducer);
        ordered = ordered && value > lastOf[std::size_t(p)];
        lastOf[std::size_t(p)] = value;
        seen[std::size_t(value)] += 1;
        ++received;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_TRUE(ordered) << "each producer's values arrive in its order";
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](char c) { return c == 1; }));
}

TEST(MpScBoundedQueue, RefusesWhenFull)
{
    LockFree::TMpScBoundedQueue<TAny> ring(2);
    EXPECT_TRUE(ring.push(TAny(1)));
    EXPECT_TRUE(ring.push(TAny(2)));
    EXPECT_FALSE(ring.push(TAny(3)));
    TAny taken;
    ASSERT_TRUE(ring.pop(taken));
    EXPECT_EQ(*taken.get<int>(), 1);
    EXPECT_TRUE(ring.push(TAny(3)));
}

TEST(EventQueueRegistry, FindsEveryKeyWithFewAndManyEntries)
{
    for (int count : {3, 8, 9, 20}) {
        TEventQueueRegistry registry(10);
        std::vector<TEventQueuePtr> queues;
        for (int i = 0; i < count; ++i) {
            queues.push_back(TEventQueue::create(1));
            // Keys out of order, negative ones among them.
            registry.registerQueue(int64_t((i * 7919) % 101) - 50, queues.back());
        }
        EXPECT_EQ(registry.size(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(registry.find(int64_t((i * 7919) % 101) - 50), queues[std::size_t(i)].get()) << count << " " << i;
        EXPECT_EQ(registry.find(1000), nullptr);
        for (int i = 1; i < registry.size(); ++i)
            EXPECT_LT(registry.at(i - 1).key, registry.at(i).key);
    }
}

TEST(EventQueueRegistry, RegisteringAKeyAgainReplacesItsQueue)
{
    TEventQueueRegistry registry;
    auto first = TEventQueue::create(1);
    auto second = TEventQueue::create(1);
    registry.registerQueue(5, first);
    registry.registerQueue(5, second);
    EXPECT_EQ(registry.size(), 1);
    EXPECT_EQ(registry.find(5), second.get());
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_TRUE(registry.unregisterQueue(5));
    EXPECT_FALSE(registry.unregisterQueue(5));
    EXPECT_EQ(registry.size(), 0);
}

TEST(EventQueueRegistry, ADrainStartsAgainWhenAnEventChangesTheRegistry)
{
    TEventQueueRegistry registry(4);
    auto low = TEventQueue::create(4);
    auto high = TEventQueue::create(4);
    auto added = TEventQueue::create(4);
    registry.registerQueue(10, low);
    registry.registerQueue(20, high);
    low->push(TAny(1));
    low->push(TAny(TEventRegisterEventQueue{5, added}));
    low->push(TAny(2));
    high->push(TAny(3));
    added->push(TAny(4));

    std::vector<int> handled;
    registry.drain([&](TAny&& event) {
        if (const auto* reg = event.get<TEventRegisterEventQueue>()) {
            registry.registerQueue(reg->key, reg->queue);
            handled.push_back(0);
            return 1;
        }
        handled.push_back(*event.get<int>());
        return 0;
    });
    // The new queue (key 5) comes first on the next scan; nothing twice.
    EXPECT_EQ(handled, (std::vector<int>{1, 0, 4, 2, 3}));
}

TEST(QueueEvents, TagsAndPayloadsAreRecognisedByTheirType)
{
    const TAny cancel(EventId::CancelProcessing_tag{});
    EXPECT_TRUE(cancel.holds<EventId::CancelProcessing_tag>());
    EXPECT_FALSE(cancel.holds<EventId::CondemnThread_tag>());
    const TAny session(TEventNewPlaySession{7});
    ASSERT_NE(session.get<TEventNewPlaySession>(), nullptr);
    EXPECT_EQ(session.get<TEventNewPlaySession>()->session, 7);
}

} // namespace
