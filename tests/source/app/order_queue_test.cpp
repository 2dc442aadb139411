#include "source/app/order_queue.h"

#include "source/app/korvane_application.h"
#include "source/app/orders.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Counts the destructions of its payload; a moved-from one counts nothing.
struct TCounted
{
    explicit TCounted(std::atomic<int>* destroyed) : destroyed(destroyed) {}
    TCounted(const TCounted&) = default;
    TCounted(TCounted&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
    ~TCounted()
    {
        if (destroyed)
            destroyed->fetch_add(1);
    }
    std::atomic<int>* destroyed;
};

// Holds an object that must be released on the main thread.
struct TReleaseOrder
{
    std::shared_ptr<void> object;
};

int PopInt(OrderQueue& queue)
{
    TAny out;
    if (!queue.tryPop(out))
        return -1;
    return *out.get<int>();
}

TEST(OrderQueue, CapacityMustBePositive)
{
    EXPECT_THROW(OrderQueue(0), std::invalid_argument);
    EXPECT_THROW(OrderQueue(-3), std::invalid_argument);
}

TEST(OrderQueue, FiftyFitAndTheNextIsRefusedIntact)
{
    OrderQueue queue(50);
    for (int i = 0; i < 50; ++i) {
        TAny order(i);
        ASSERT_TRUE(queue.tryPush(order)) << i;
        EXPECT_TRUE(order.isEmpty()) << "moved into the queue";
    }
    TAny extra(50);
    EXPECT_FALSE(queue.tryPush(extra));
    ASSERT_NE(extra.get<int>(), nullptr) << "a refused order stays with its owner";
    EXPECT_EQ(*extra.get<int>(), 50);
    EXPECT_EQ(queue.pushesBegun(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(PopInt(queue), i);
}

TEST(OrderQueue, SlotsAreReusedLapAfterLap)
{
    OrderQueue queue(50);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) {
            TAny order(round * 100 + i);
            ASSERT_TRUE(queue.tryPush(order));
        }
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(PopInt(queue), round * 100 + i);
    }
    // Slot 0 again, in lap 3.
    TAny order(7);
    EXPECT_TRUE(queue.tryPush(order));
    EXPECT_EQ(queue.pushesBegun(), 151u);
    EXPECT_EQ(PopInt(queue), 7);
}

TEST(OrderQueue, PoppingAnEmptyQueueChangesNothing)
{
    OrderQueue queue(4);
    TAny out(1);
    EXPECT_FALSE(queue.tryPop(out));
    EXPECT_EQ(queue.popsBegun(), 0u);
    TAny order(2);
    ASSERT_TRUE(queue.tryPush(order));
    EXPECT_EQ(PopInt(queue), 2);
    EXPECT_FALSE(queue.tryPop(out));
    EXPECT_EQ(queue.popsBegun(), 1u);
}

TEST(OrderQueue, OrdersLeftAtDestructionAreDestroyedOnce)
{
    std::atomic<int> destroyed{0};
    {
        OrderQueue queue(8);
        for (int i = 0; i < 3; ++i) {
            TAny order(std::in_place_type<TCounted>, &destroyed);
            ASSERT_TRUE(queue.tryPush(order));
        }
        TAny out;
        ASSERT_TRUE(queue.tryPop(out));
        out.reset();
        ASSERT_EQ(destroyed.load(), 1);
    }
    EXPECT_EQ(destroyed.load(), 3) << "the two left in the queue, each once";
}

TEST(OrderQueue, PushAndPopNeitherAllocateNorLock)
{
    OrderQueue queue(8);
    TAny order(std::in_place_type<TReleaseOrder>, std::make_shared<int>(1));
    TAny out;
    bool pushed = false;
    bool popped = false;
    ExpectRealTime([&] {
        pushed = queue.tryPush(order);
        popped = queue.tryPop(out);
    });
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(popped);
    EXPECT_TRUE(out.holds<TReleaseOrder>());
}

// Producers that must not lose an order keep it when the queue is full and
// push it again later; the main thread, taking one order at a time, gets
// every one of them exactly once.
TEST(OrderQueue, AFullQueueStillDeliversEveryMustArriveOrder)
{
    constexpr int kProducers = 4;
    constexpr int kOrdersEach = 400;
    OrderQueue queue(TKorvaneApplication::kOrderQueueCapacity);
    std::atomic<int> refused{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, &refused, p] {
            for (int i = 0; i < kOrdersEach; ++i) {
                TAny order(p * kOrdersEach + i);
                while (!queue.tryPush(order)) {
                    refused.fetch_add(1);
                    std::this_thread::yield();
                }
            }
        });
    }
    std::vector<int> received(kProducers * kOrdersEach, 0);
    int total = 0;
    while (total < kProducers * kOrdersEach) {
        TAny out;
        if (queue.tryPop(out)) {
            ++received[*out.get<int>()];
            ++total;
        } else {
            std::this_thread::yield();
        }
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_GT(refused.load(), 0) << "the queue was full at times";
    for (int i = 0; i < kProducers * kOrdersEach; ++i)
        ASSERT_EQ(received[i], 1) << i;
    TAny out;
    EXPECT_FALSE(queue.tryPop(out));
}

// A release order that did not fit stays with its producer and is not
// freed there; once it gets through, the object goes on the main thread.
TEST(OrderQueue, ARefusedReleaseIsNotFreedOnTheProducersThread)
{
    OrderQueue queue(1);
    TAny filler(0);
    ASSERT_TRUE(queue.tryPush(filler));

    std::atomic<std::thread::id> freedOn{};
    struct TTracked
    {
        explicit TTracked(std::atomic<std::thread::id>* freedOn) : freedOn(freedOn) {}
        ~TTracked() { freedOn->store(std::this_thread::get_id()); }
        std::atomic<std::thread::id>* freedOn;
    };
    std::atomic<bool> firstRefused{false};
    std::atomic<bool> mayRetry{false};
    std::thread producer([&] {
        TAny order(TReleaseOrder{std::make_shared<TTracked>(&freedOn)});
        firstRefused = !queue.tryPush(order);
        while (!mayRetry)
            std::this_thread::yield();
        while (!queue.tryPush(order))
            std::this_thread::yield();
    });
    while (!firstRefused)
        std::this_thread::yield();
    EXPECT_EQ(freedOn.load(), std::thread::id()) << "kept by its producer";
    EXPECT_TRUE(ExecuteOnePendingOrder(queue, TOrderExecutors()));
    mayRetry = true;
    producer.join();
    EXPECT_EQ(freedOn.load(), std::thread::id());
    EXPECT_TRUE(ExecuteOnePendingOrder(queue, TOrderExecutors()));
    EXPECT_EQ(freedOn.load(), std::this_thread::get_id());
}

TEST(OrderExecution, EachTypeReachesItsExecutorOnePerTick)
{
    OrderQueue queue(50);
    TOrderExecutors executors;
    QStringList executed;
    executors.set<TStopTrackRecordingOrder>([&](TStopTrackRecordingOrder& order) {
        executed.append(order.all ? QStringLiteral("stop all") : QStringLiteral("stop one"));
    });
    executors.set<TProgessThumbnailEvent>([&](TProgessThumbnailEvent& order) {
        executed.append(QStringLiteral("thumbnails %1").arg(order.documentId));
    });
    executors.set<TEventFxSwitching>([&](TEventFxSwitching& order) {
        executed.append(QStringLiteral("fx %1/%2").arg(order.value).arg(order.value2));
    });
    std::atomic<int> destroyed{0};
    TAny orders[] = {TAny(TStopTrackRecordingOrder{nullptr, true}), TAny(TProgessThumbnailEvent{42}),
                     TAny(TEventFxSwitching{nullptr, 7, 3, true, false}),
                     TAny(std::in_place_type<TCounted>, &destroyed)};
    for (TAny& order : orders)
        ASSERT_TRUE(queue.tryPush(order));

    EXPECT_TRUE(ExecuteOnePendingOrder(queue, executors));
    EXPECT_EQ(executed, QStringList{"stop all"});
    EXPECT_TRUE(ExecuteOnePendingOrder(queue, executors));
    EXPECT_TRUE(ExecuteOnePendingOrder(queue, executors));
    EXPECT_EQ(executed, (QStringList{"stop all", "thumbnails 42", "fx 7/3"}));
    EXPECT_TRUE(ExecuteOnePendingOrder(queue, executors));
    EXPECT_EQ(executed.size(), 3) << "other orders are only released";
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_FALSE(ExecuteOnePendingOrder(queue, executors));
}

TEST(OrderExecution, ShutdownDrainsUntilEmpty)
{
    OrderQueue queue(50);
    std::atomic<int> destroyed{0};
    for (int i = 0; i < 30; ++i) {
        TAny order(std::in_place_type<TCounted>, &destroyed);
        ASSERT_TRUE(queue.tryPush(order));
    }
    EXPECT_EQ(ExecuteAllPendingOrders(queue, TOrderExecutors()), 30);
    EXPECT_EQ(destroyed.load(), 30);
}

} // namespace
