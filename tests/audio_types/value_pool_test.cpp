#include "audio_types/value_pool.h"

#include "tests/audio_types/value_pool_test_access.h"
#include "tests/support/log_capture.h"
#include "tests/support/real_time_check.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

namespace {

using LockFree::TValuePool;
using LockFree::TValuePoolTestAccess;
using MpMcObjectPool::EObjectCreationContext;

struct TItem
{
    int id = -1;
    EObjectCreationContext context = EObjectCreationContext::NewThreadStack;
};

using TPool = TValuePool<TItem>;

// Refill requests are kept here instead of going to the main loop.
std::vector<std::function<void()>> postedRefills;

void KeepRefill(std::function<void()> refill)
{
    postedRefills.push_back(std::move(refill));
}

class ValuePoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        postedRefills.clear();
        LockFree::SetRefillPoster(&KeepRefill);
        pool = std::make_unique<TPool>("TestPool");
        pool->setCreator([this](EObjectCreationContext context) {
            made[static_cast<std::size_t>(context)].fetch_add(1);
            return TItem{nextId.fetch_add(1), context};
        });
    }
    void TearDown() override
    {
        pool.reset();
        LockFree::SetRefillPoster(nullptr);
        postedRefills.clear();
    }

    void fillStock(int count)
    {
        for (int i = 0; i < count; ++i)
            pool->pushStock(TItem{nextId++, EObjectCreationContext::NewThreadStack});
    }
    TPool::TStack& stock() { return TValuePoolTestAccess::stock(*pool); }
    int madeIn(EObjectCreationContext context) { return made[static_cast<std::size_t>(context)].load(); }

    std::unique_ptr<TPool> pool;
    std::array<std::atomic<int>, 4> made{}; // by creation context
    std::atomic<int> nextId{0};
};

TEST_F(ValuePoolTest, NewThreadStackHoldsABatchOfValuesAndFreeNodes)
{
    TPool::TStack& stack = pool->currentThreadStack();
    EXPECT_EQ(stack.fullCount, 5);
    EXPECT_EQ(stack.emptyCount, 5);
    EXPECT_EQ(stack.nodeCount, 5);
    EXPECT_EQ(madeIn(EObjectCreationContext::NewThreadStack), 5);
    EXPECT_EQ(&pool->currentThreadStack(), &stack);
    EXPECT_EQ(pool->currentThreadStackShared().get(), &stack);
}

TEST_F(ValuePoolTest, PushStockAddsFreeNodesUpToTheBatchSize)
{
    fillStock(8);
    EXPECT_EQ(stock().fullCount, 8);
    EXPECT_EQ(stock().emptyCount, 5);
    EXPECT_EQ(pool->stockCount(), 8);
}

TEST_F(ValuePoolTest, TakeServesFromTheStockAndGiveBackFillsTheThreadStackFirst)
{
    fillStock(20);
    TPool::TStack& stack = pool->currentThreadStack();
    TItem item;
    pool->takeOne(item);
    EXPECT_LT(item.id, 20); // from the stock, not from the thread's own values
    EXPECT_EQ(stock().fullCount, 19);
    EXPECT_EQ(stack.fullCount, 5);

    TItem extra;
    pool->takeOne(extra);
    EXPECT_TRUE(pool->giveBack(item));
    EXPECT_TRUE(pool->giveBack(extra));
    EXPECT_EQ(stock().fullCount + stack.fullCount, 25);
    EXPECT_EQ(stack.fullCount, 5);
    EXPECT_EQ(madeIn(EObjectCreationContext::Emergency), 0);
}

TEST_F(ValuePoolTest, TheHolderOfTheStockLockRebalancesItsThreadStack)
{
    fillStock(20);
    TPool::TStack& stack = pool->currentThreadStack();
    std::vector<TItem> held(5);
    // Another thread holds the stock: the takes drain the thread's own stack.
    TValuePoolTestAccess::stockLock(*pool).store(1);
    for (TItem& item : held)
        pool->takeOne(item);
    TValuePoolTestAccess::stockLock(*pool).store(0);
    EXPECT_EQ(stack.fullCount, 0);
    EXPECT_EQ(stack.emptyCount, 10);

    TItem item;
    pool->takeOne(item);
    EXPECT_EQ(stack.fullCount, 5);
    EXPECT_EQ(stack.emptyCount, 5);
    EXPECT_EQ(stock().fullCount, 20 - 1 - 5);
    EXPECT_EQ(stock().emptyCount, 5 + 1 + 5);
}

TEST_F(ValuePoolTest, EmptyPoolMakesTheValueOnTheTakingThreadAndLogsIt)
{
    QLoggingCategory::setFilterRules(QStringLiteral("Log.Memory.info=true"));
    TLogCapture capture;
    std::vector<TItem> items(7);
    for (TItem& item : items)
        pool->takeOne(item);
    const std::vector<TCapturedMessage> messages = capture.take();
    QLoggingCategory::setFilterRules(QString());

    EXPECT_EQ(madeIn(EObjectCreationContext::Emergency), 2);
    EXPECT_EQ(items[5].context, EObjectCreationContext::Emergency);
    EXPECT_EQ(items[6].context, EObjectCreationContext::Emergency);
    ASSERT_EQ(messages.size(), 2u);
    for (const TCapturedMessage& message : messages) {
        EXPECT_EQ(message.text, "TValuePool::takeOne -> Emergency TestPool");
        EXPECT_EQ(message.type, QtInfoMsg);
        EXPECT_EQ(message.category, "Log.Memory");
    }
}

TEST_F(ValuePoolTest, EmergencyIsSilentWhileMemoryInformationIsOff)
{
    TLogCapture capture;
    std::vector<TItem> items(6);
    for (TItem& item : items)
        pool->takeOne(item);
    EXPECT_EQ(madeIn(EObjectCreationContext::Emergency), 1);
    EXPECT_TRUE(capture.take().empty());
}

TEST_F(ValuePoolTest, ThresholdZeroNeverAsksForMore)
{
    fillStock(2);
    pool->setLowStockCompensation({}, 0);
    std::vector<TItem> items(10);
    for (TItem& item : items)
        pool->takeOne(item);
    EXPECT_TRUE(postedRefills.empty());
}

TEST_F(ValuePoolTest, LowStockQueuesOneRequestUntilItsDeliveryIsMerged)
{
    fillStock(4);
    pool->setLowStockCompensation({}, 5);
    EXPECT_TRUE(TValuePoolTestAccess::compensationArmed(*pool));
    TItem a, b, c;
    pool->takeOne(a);
    EXPECT_EQ(postedRefills.size(), 1u);
    EXPECT_FALSE(TValuePoolTestAccess::compensationArmed(*pool));
    pool->takeOne(b);
    pool->takeOne(c);
    EXPECT_EQ(postedRefills.size(), 1u);

    // The main thread makes threshold values and delivers them.
    postedRefills[0]();
    EXPECT_EQ(madeIn(EObjectCreationContext::LowStockCompensation), 5);
    EXPECT_EQ(TValuePoolTestAccess::deliveryReady(*pool), 1);

    const int32_t before = stock().fullCount;
    TItem d;
    pool->takeOne(d);
    EXPECT_EQ(TValuePoolTestAccess::deliveryReady(*pool), 0);
    EXPECT_TRUE(TValuePoolTestAccess::compensationArmed(*pool));
    EXPECT_EQ(stock().fullCount, before + 5 - 1);
    EXPECT_EQ(postedRefills.size(), 1u);

    // Still low: the next take asks again.
    TItem e;
    pool->takeOne(e);
    EXPECT_EQ(postedRefills.size(), 2u);
}

TEST_F(ValuePoolTest, AnInstalledHandlerReplacesTheRequest)
{
    fillStock(1);
    int called = 0;
    pool->setLowStockCompensation([&called] { ++called; }, 3);
    TItem a, b;
    pool->takeOne(a);
    pool->takeOne(b);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(postedRefills.empty());
}

TEST_F(ValuePoolTest, RefillQueuedBeforeThePoolWentDoesNothing)
{
    fillStock(1);
    pool->setLowStockCompensation({}, 4);
    TItem item;
    pool->takeOne(item);
    ASSERT_EQ(postedRefills.size(), 1u);
    pool.reset();
    postedRefills[0]();
    EXPECT_EQ(madeIn(EObjectCreationContext::LowStockCompensation), 0);
}

TEST_F(ValuePoolTest, DefaultRequestRunsOnTheMainLoop)
{
    LockFree::SetRefillPoster(nullptr);
    fillStock(2);
    pool->setLowStockCompensation({}, 3);
    TItem item;
    pool->takeOne(item);
    EXPECT_EQ(madeIn(EObjectCreationContext::LowStockCompensation), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(madeIn(EObjectCreationContext::LowStockCompensation), 3);
    EXPECT_EQ(TValuePoolTestAccess::deliveryReady(*pool), 1);
}

TEST_F(ValuePoolTest, GiveBackDeclinesWhenNoFreeNodeIsReachable)
{
    pool->currentThreadStack();
    std::vector<TItem> extra(6);
    for (TItem& item : extra)
        item = TItem{1000 + static_cast<int>(&item - extra.data()), EObjectCreationContext::Emergency};

    // Another thread holds the stock: only the thread's five free nodes take values.
    TValuePoolTestAccess::stockLock(*pool).store(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pool->giveBack(extra[static_cast<std::size_t>(i)]));
    EXPECT_FALSE(pool->giveBack(extra[5]));
    EXPECT_EQ(extra[5].id, 1005); // still the caller's
    TValuePoolTestAccess::stockLock(*pool).store(0);
    EXPECT_EQ(pool->currentThreadStack().fullCount, 10);
}

TEST_F(ValuePoolTest, GiveBackUsesTheStockWhenTheThreadStackIsFull)
{
    fillStock(3);
    TPool::TStack& stack = pool->currentThreadStack();
    TItem item{500, EObjectCreationContext::Emergency};
    EXPECT_TRUE(pool->giveBack(item));
    EXPECT_EQ(stack.fullCount, 5);
    EXPECT_EQ(stock().fullCount, 4);
}

TEST_F(ValuePoolTest, TheNinthThreadMakesAStackAndTheFirstEightTakeSpares)
{
    pool->createSpareStacks();
    EXPECT_EQ(madeIn(EObjectCreationContext::NewThreadStack), 40);
    EXPECT_EQ(TValuePoolTestAccess::spareStackCount(*pool), 8);

    // All nine threads stay alive until the end, so no thread id comes back.
    std::barrier<> allStarted(9);
    std::barrier<> checked(10);
    std::vector<std::thread> threads;
    std::atomic<int> turn{0};
    std::array<int, 9> madeAfter{};
    for (int t = 0; t < 9; ++t) {
        threads.emplace_back([&, t] {
            allStarted.arrive_and_wait();
            while (turn.load() != t)
                std::this_thread::yield();
            pool->currentThreadStack();
            madeAfter[static_cast<std::size_t>(t)] = madeIn(EObjectCreationContext::NewThreadStack);
            turn.fetch_add(1);
            checked.arrive_and_wait();
        });
    }
    checked.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(madeAfter[static_cast<std::size_t>(t)], 40) << t;
    EXPECT_EQ(madeAfter[8], 45);
    EXPECT_EQ(TValuePoolTestAccess::spareStackCount(*pool), 0);
    EXPECT_EQ(TValuePoolTestAccess::threadStackCount(*pool), 9);
}

TEST_F(ValuePoolTest, ClearDestroysEverything)
{
    fillStock(7);
    pool->createSpareStacks();
    pool->currentThreadStack();
    pool->clear();
    EXPECT_EQ(pool->stockCount(), 0);
    EXPECT_EQ(TValuePoolTestAccess::threadStackCount(*pool), 0);
    EXPECT_EQ(TValuePoolTestAccess::spareStackCount(*pool), 0);

    // The thread's note of its old stack is forgotten: a new stack is made.
    TPool::TStack& stack = pool->currentThreadStack();
    EXPECT_EQ(stack.fullCount, 5);
    EXPECT_EQ(TValuePoolTestAccess::threadStackCount(*pool), 1);
}

TEST_F(ValuePoolTest, EachPoolGivesAThreadItsOwnStack)
{
    TPool other("OtherPool");
    other.setCreator([](EObjectCreationContext context) { return TItem{-2, context}; });
    TPool::TStack& mine = pool->currentThreadStack();
    TPool::TStack& theirs = other.currentThreadStack();
    EXPECT_NE(&mine, &theirs);
    EXPECT_EQ(&pool->currentThreadStack(), &mine);
    EXPECT_EQ(&other.currentThreadStack(), &theirs);
    TItem item;
    other.takeOne(item);
    EXPECT_EQ(item.id, -2);
}

TEST_F(ValuePoolTest, TakeAndGiveBackNeitherAllocateNorLockAfterWarmUp)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "the sanitizer owns the allocator and the locks";
    fillStock(50);
    pool->setLowStockCompensation({}, 10);
    pool->currentThreadStack();
    std::vector<TItem> held(30);
    int declined = 0;
    ExpectRealTime([&] {
        for (int round = 0; round < 100; ++round) {
            for (TItem& item : held)
                pool->takeOne(item);
            for (TItem& item : held) {
                if (!pool->giveBack(item))
                    ++declined;
            }
        }
    });
    EXPECT_EQ(declined, 0);
}

// Values handed out at the same time are never the same value, whatever
// the threads do to the stock lock.
TEST_F(ValuePoolTest, ThreadsNeverShareAValue)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    constexpr int kHeld = 7;
    fillStock(40);
    pool->setLowStockCompensation({}, 0);
    pool->createSpareStacks();
    std::vector<std::atomic<int>> holders(100000);
    std::atomic<int> conflicts{0};
    std::atomic<int> declined{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            TPool::TStack& stack = pool->currentThreadStack();
            std::array<TItem, kHeld> items;
            for (int round = 0; round < kRounds; ++round) {
                const int count = 1 + (round + t) % kHeld;
                for (int i = 0; i < count; ++i) {
                    pool->takeOne(items[static_cast<std::size_t>(i)], stack);
                    if (holders[static_cast<std::size_t>(items[static_cast<std::size_t>(i)].id)].exchange(1) != 0)
                        conflicts.fetch_add(1);
                }
                for (int i = 0; i < count; ++i) {
                    TItem& item = items[static_cast<std::size_t>(i)];
                    holders[static_cast<std::size_t>(item.id)].store(0);
                    if (!pool->giveBack(item, stack))
                        declined.fetch_add(1);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(conflicts.load(), 0);
    // No value was lost or doubled: what rests in the pool is what was put
    // in and made, less what it declined.
    const int64_t putIn = 40 + madeIn(EObjectCreationContext::NewThreadStack) + madeIn(EObjectCreationContext::Emergency);
    EXPECT_EQ(TValuePoolTestAccess::restingValues(*pool), putIn - declined.load());
}

} // namespace
