#include "foundation/undo/version_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class TRecordingManager : public AVersionManager
{
public:
    std::vector<std::string> events;

protected:
    void onTransactionBegin(int64_t id, const QByteArray& name) override
    {
        events.push_back("begin " + std::to_string(id) + " " + name.toStdString() + " at depth " +
                         std::to_string(transactionDepth()));
    }
    void onFirstMutation(bool notify) override { events.push_back(notify ? "first true" : "first false"); }
    void onLastMutationEnd(void* subject, bool notify) override
    {
        events.push_back(std::string("last ") + static_cast<const char*>(subject) + (notify ? " true" : " false"));
    }
};

TEST(VersionManagerTest, DepthCountsNestedTransactions)
{
    TRecordingManager manager;
    EXPECT_FALSE(manager.inTransaction());
    manager.beginTransaction(7, "outer");
    EXPECT_TRUE(manager.inTransaction());
    EXPECT_TRUE(manager.isOutermostTransaction());
    manager.beginTransaction(8, "inner");
    EXPECT_TRUE(manager.inTransaction());
    EXPECT_FALSE(manager.isOutermostTransaction());
    EXPECT_EQ(manager.transactionDepth(), 2);
    manager.endTransaction();
    manager.endTransaction();
    EXPECT_FALSE(manager.inTransaction());
    // onTransactionBegin runs before the depth grows.
    EXPECT_EQ(manager.events, (std::vector<std::string>{"begin 7 outer at depth 0", "begin 8 inner at depth 1"}));
}

TEST(VersionManagerTest, MutationNotificationsOnFirstAndLastOnly)
{
    struct TCase
    {
        const char* name;
        bool notifyBegin;
        bool notifyEnd;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {"both notify", true, true, {"first true", "last doc true"}},
        {"no notify", false, false, {}},
        {"begin without notify", false, true, {"last doc true"}},
        {"end without notify", true, false, {"first true"}},
    };
    static char subject[] = "doc";
    for (const TCase& c : cases) {
        TRecordingManager manager;
        manager.beginMutation(c.notifyBegin);
        manager.beginMutation(c.notifyBegin); // the second is never the first
        EXPECT_EQ(manager.mutationCount(), 2);
        manager.endMutation(subject, c.notifyEnd); // not yet the last
        manager.endMutation(subject, c.notifyEnd);
        EXPECT_EQ(manager.mutationCount(), 0);
        EXPECT_EQ(manager.events, c.expected) << c.name;
    }
}

TEST(VersionManagerTest, TheFirstRequestForAKeyWinsAndRunsOnce)
{
    TRecordingManager manager;
    std::vector<std::string> runs;
    manager.beginTransaction(1, "edit");
    for (const char* which : {"first", "second", "third"})
        manager.queueCallAtTransactionEnd({5, "refresh"}, [&runs, which] { runs.push_back(which); });
    EXPECT_TRUE(manager.hasQueuedCall({5, "refresh"}));
    EXPECT_FALSE(manager.hasQueuedCall({5, "other"}));
    EXPECT_FALSE(manager.hasQueuedCall({6, "refresh"}));
    EXPECT_EQ(manager.queuedCallCount(), 1);
    EXPECT_TRUE(runs.empty());
    manager.endTransaction();
    EXPECT_EQ(runs, (std::vector<std::string>{"first"}));
    EXPECT_EQ(manager.queuedCallCount(), 0);
    EXPECT_FALSE(manager.hasQueuedCall({5, "refresh"}));
}

TEST(VersionManagerTest, QueuedCallsRunInKeyOrder)
{
    for (int calls : {4, 20}) { // both sides of the linear-scan limit
        TRecordingManager manager;
        std::vector<std::string> runs;
        manager.beginTransaction(1, "edit");
        // Queued in descending order; run by id, then by name bytes.
        for (int i = calls - 1; i >= 0; --i) {
            const int64_t id = 100 + i / 2;
            const QByteArray name = i % 2 ? "b" : "a";
            manager.queueCallAtTransactionEnd({id, name}, [&runs, id, name] {
                runs.push_back(std::to_string(id) + name.toStdString());
            });
        }
        for (int i = 0; i < calls; ++i)
            EXPECT_TRUE(manager.hasQueuedCall({100 + i / 2, i % 2 ? "b" : "a"})) << calls << " " << i;
        EXPECT_FALSE(manager.hasQueuedCall({100, "c"}));
        manager.endTransaction();
        std::vector<std::string> expected;
        for (int i = 0; i < calls; ++i)
            expected.push_back(std::to_string(100 + i / 2) + (i % 2 ? "b" : "a"));
        EXPECT_EQ(runs, expected);
    }
}

TEST(VersionManagerTest, ClosingTheInnerTransactionRunsNothing)
{
    TRecordingManager manager;
    int runs = 0;
    manager.beginTransaction(1, "outer");
    manager.beginTransaction(2, "inner");
    manager.queueCallAtTransactionEnd({1, "x"}, [&runs] { ++runs; });
    manager.endTransaction();
    EXPECT_EQ(runs, 0);
    manager.endTransaction();
    EXPECT_EQ(runs, 1);
}

TEST(VersionManagerTest, CallSitePatternRunsAtOnceOutsideTransactions)
{
    TRecordingManager manager;
    static TTransactionCallSite site;
    static TTransactionCallSite otherSite;
    std::vector<std::string> runs;
    const auto request = [&](TTransactionCallSite& s, const char* name) {
        CallNowOrAtTransactionEnd(manager, s, name, [&runs, name] { runs.push_back(name); });
    };

    request(site, "now");
    EXPECT_EQ(runs, (std::vector<std::string>{"now"}));
    EXPECT_EQ(manager.queuedCallCount(), 0);

    manager.beginTransaction(1, "edit");
    // A call that runs at once takes no id, so the other site takes its id first.
    request(otherSite, "later-2");
    request(site, "later-b");
    request(site, "later-a");
    request(site, "later-b");
    EXPECT_EQ(manager.queuedCallCount(), 3);
    manager.endTransaction();
    // Sites run in the order of their ids, the names of one site in name order.
    EXPECT_EQ(runs, (std::vector<std::string>{"now", "later-2", "later-a", "later-b"}));
    EXPECT_LT(otherSite.id(), site.id());
}

TEST(VersionManagerTest, ACallThatRequestsAnotherGetsItRunAtOnce)
{
    TRecordingManager manager;
    static TTransactionCallSite site;
    std::vector<std::string> runs;
    manager.beginTransaction(1, "edit");
    CallNowOrAtTransactionEnd(manager, site, "outer", [&] {
        runs.push_back("outer");
        CallNowOrAtTransactionEnd(manager, site, "nested", [&runs] { runs.push_back("nested"); });
    });
    manager.endTransaction();
    EXPECT_EQ(runs, (std::vector<std::string>{"outer", "nested"}));
    EXPECT_EQ(manager.queuedCallCount(), 0);
}

TEST(VersionManagerTest, ACallThatOpensItsOwnTransactionRunsEveryEntryOnce)
{
    TRecordingManager manager;
    std::vector<std::string> runs;
    manager.beginTransaction(1, "edit");
    manager.queueCallAtTransactionEnd({1, "a"}, [&] {
        runs.push_back("a");
        manager.beginTransaction(2, "nested");
        manager.queueCallAtTransactionEnd({1, "c"}, [&runs] { runs.push_back("c"); });
        manager.endTransaction();
    });
    manager.queueCallAtTransactionEnd({1, "b"}, [&runs] { runs.push_back("b"); });
    manager.endTransaction();
    EXPECT_EQ(runs, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(manager.queuedCallCount(), 0);
}

TEST(VersionManagerTest, AnEmptyFunctionThrowsAndLeavesNothingQueued)
{
    TRecordingManager manager;
    int runs = 0;
    manager.beginTransaction(1, "edit");
    manager.queueCallAtTransactionEnd({1, "a"}, [&runs] { ++runs; });
    manager.queueCallAtTransactionEnd({2, "empty"}, std::function<void()>());
    EXPECT_THROW(manager.endTransaction(), std::bad_function_call);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(manager.queuedCallCount(), 0);
    // A later transaction does not run the old entries again.
    manager.beginTransaction(2, "edit");
    manager.endTransaction();
    EXPECT_EQ(runs, 1);
}

} // namespace
