#include "foundation/threads/thread_context.h"

#include "foundation/threads/thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadContextTest, MainThreadContext)
{
    EXPECT_TRUE(IsMainThread());
    TThreadContext& context = CurrentThreadContext();
    EXPECT_TRUE(context.isMainThread);
    EXPECT_EQ(context.threadId, CurrentNativeThreadId());
    EXPECT_EQ(&CurrentThreadContext(), &context);
}

TEST(ThreadContextTest, PlainThreadGetsItsOwnContextUntilItEnds)
{
    bool isMain = true;
    bool sameTwice = false;
    bool flagged = true;
    QByteArray name = "not read";
    QByteArray registered;
    uint64_t id = 0;
    std::thread plain([&] {
        isMain = IsMainThread();
        TThreadContext& context = CurrentThreadContext();
        sameTwice = &context == &CurrentThreadContext();
        flagged = context.isMainThread;
        name = context.name;
        id = context.threadId;
        registered = ThreadNameFor(id);
    });
    plain.join();
    EXPECT_FALSE(isMain);
    EXPECT_TRUE(sameTwice);
    EXPECT_FALSE(flagged);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(registered, "Unknown Thread");
    EXPECT_NE(id, CurrentNativeThreadId());
    EXPECT_TRUE(ThreadNameFor(id).isEmpty()); // gone with the thread
}

TEST(ThreadContextTest, CountersArePerThread)
{
    CurrentThreadContext().fileEventSuppression = 0;
    ++CurrentThreadContext().fileEventSuppression;
    int otherValue = -1;
    std::thread plain([&] {
        CurrentThreadContext().keyCompareDepth = 5;
        otherValue = CurrentThreadContext().fileEventSuppression;
    });
    plain.join();
    EXPECT_EQ(otherValue, 0);
    EXPECT_EQ(CurrentThreadContext().fileEventSuppression, 1);
    EXPECT_EQ(CurrentThreadContext().keyCompareDepth, 0);
    --CurrentThreadContext().fileEventSuppression;
}

TEST(ThreadContextTest, TThreadContextIsDeletedWhenTheThreadEnds)
{
    uint64_t id = 0;
    TThread thread("ShortLived");
    thread.setEntryFunction(nullptr, [&] { id = CurrentNativeThreadId(); });
    thread.startWithPriority(kNormalThreadPriority);
    JoinThread(&thread);
    EXPECT_TRUE(ThreadNameFor(id).isEmpty());
}

} // namespace
