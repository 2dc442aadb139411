#include "foundation/tasks/deferred_transaction.h"

#include "foundation/system/elapsed_time.h"
#include "foundation/tasks/master_timer.h"

#include <gtest/gtest.h>

#include <QtCore/QTimerEvent>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

const TTransactionInfo kRename{101, 0, "Rename"};
const TTransactionInfo kMove{102, 0, "Move"};

// A transaction that notes its commit (made when it is destroyed enabled).
class TNotedTransaction final : public ATransaction
{
public:
    TNotedTransaction(const TTransactionInfo& info, const QByteArray& key, std::string name,
                      std::vector<std::string>& log)
        : ATransaction(info, key)
        , m_name(std::move(name))
        , m_log(log)
    {
    }
    ~TNotedTransaction() override { finish(QString(), QString()); }

protected:
    void commit(const QString&, const QString&) override { m_log.push_back("commit " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class DeferredTransactionTest : public testing::Test
{
protected:
    std::unique_ptr<ATransaction> make(const TTransactionInfo& info, const char* key, const std::string& name)
    {
        return std::make_unique<TNotedTransaction>(info, key, name, log);
    }
    std::function<void()> completion(const std::string& name)
    {
        return [this, name] { log.push_back("completion " + name); };
    }

    TMasterTimer timer;
    std::vector<std::string> log;
};

constexpr int64_t kDelay = int64_t(1000) * 1000 * 1000; // 1 s in ns

// Three requests of one kind and key merge into the first: one commit, with
// the first completion, one delay after the third request.
TEST_F(DeferredTransactionTest, RequestsOfOneKindAndKeyMergeIntoTheFirst)
{
    TDeferredTransaction deferred;
    deferred.schedule(timer, make(kRename, "clip", "first"), kDelay, completion("first"));
    deferred.schedule(timer, make(kRename, "clip", "second"), kDelay, completion("second"));
    const int64_t before = ElapsedNanoseconds();
    deferred.schedule(timer, make(kRename, "clip", "third"), kDelay, completion("third"));
    EXPECT_TRUE(log.empty()); // the merged ones were disabled, not committed
    EXPECT_GE(deferred.due(), before + kDelay);
    EXPECT_LE(deferred.due(), ElapsedNanoseconds() + kDelay);
    EXPECT_TRUE(deferred.isPending(kRename, "clip"));
    EXPECT_FALSE(deferred.isPending(kRename, "other"));
    EXPECT_FALSE(deferred.isPending(kMove, "clip"));

    deferred.checkDue(deferred.due()); // exactly at the due time: not yet
    EXPECT_TRUE(log.empty());
    deferred.checkDue(deferred.due() + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"completion first", "commit first"}));
    EXPECT_FALSE(deferred.hasPending());
}

TEST_F(DeferredTransactionTest, ARequestOfAnotherKindOrKeyCommitsThePendingOne)
{
    struct TCase
    {
        const TTransactionInfo* info;
        const char* key;
    };
    const TCase cases[] = {{&kRename, "other clip"}, {&kMove, "clip"}};
    for (const TCase& c : cases) {
        log.clear();
        TDeferredTransaction deferred;
        deferred.schedule(timer, make(kRename, "clip", "old"), kDelay, completion("old"));
        deferred.schedule(timer, make(*c.info, c.key, "new"), kDelay, completion("new"));
        EXPECT_EQ(log, (std::vector<std::string>{"completion old", "commit old"}));
        EXPECT_TRUE(deferred.isPending(*c.info, c.key));
        deferred.flush();
        EXPECT_EQ(log.back(), "commit new");
    }
}

TEST_F(DeferredTransactionTest, ANullTransactionDoesNothing)
{
    TDeferredTransaction deferred;
    deferred.schedule(timer, nullptr, kDelay, completion("dropped"));
    EXPECT_FALSE(deferred.hasPending());
    deferred.flush();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 0);
}

TEST_F(DeferredTransactionTest, DestroyingItCommitsWhatIsPending)
{
    {
        TDeferredTransaction deferred;
        deferred.schedule(timer, make(kMove, "track", "pending"), kDelay, completion("pending"));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"completion pending", "commit pending"}));
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 0);
}

// The 5 per second group checks the due time; the subscription ends with
// the commit.
TEST_F(DeferredTransactionTest, TheFivePerSecondGroupCommitsWhenDue)
{
    TDeferredTransaction deferred;
    deferred.schedule(timer, make(kMove, "track", "moved"), 0, completion("moved"));
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 1);
    const int64_t due = deferred.due();
    while (ElapsedNanoseconds() <= due) {
    }
    timer.rateGroup(5).notify();
    EXPECT_EQ(log, (std::vector<std::string>{"completion moved", "commit moved"}));
    EXPECT_EQ(timer.rateGroup(5).entryCount(), 0);

    // A new request subscribes again.
    deferred.schedule(timer, make(kMove, "track", "again"), kDelay, completion("again"));
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 1);
    timer.rateGroup(5).notify(); // not due yet
    EXPECT_EQ(log.size(), 2u);
}

// A delay too large for the clock never wraps round into a commit now, and
// a flush still commits at once.
TEST_F(DeferredTransactionTest, AnEndlessDelayWaitsForTheFlush)
{
    TDeferredTransaction deferred;
    deferred.schedule(timer, make(kMove, "track", "endless"), std::numeric_limits<int64_t>::max(),
                      completion("endless"));
    EXPECT_EQ(deferred.due(), std::numeric_limits<int64_t>::max());
    deferred.checkDue(ElapsedNanoseconds());
    deferred.checkDue(std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(log.empty());
    deferred.flush();
    EXPECT_EQ(log, (std::vector<std::string>{"completion endless", "commit endless"}));
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 0);
}

// A completion that schedules the next transaction: the timer still
// commits that one when it is due.
TEST_F(DeferredTransactionTest, ATransactionScheduledByTheCompletionStillCommits)
{
    TDeferredTransaction deferred;
    deferred.schedule(timer, make(kMove, "track", "first"), 0, [&] {
        log.push_back("completion first");
        deferred.schedule(timer, make(kRename, "clip", "next"), 0, completion("next"));
    });
    const int64_t due = deferred.due();
    while (ElapsedNanoseconds() <= due) {
    }
    timer.rateGroup(5).notify();
    EXPECT_EQ(log, (std::vector<std::string>{"completion first", "commit first"}));
    ASSERT_TRUE(deferred.isPending(kRename, "clip"));
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 1);
    const int64_t nextDue = deferred.due();
    while (ElapsedNanoseconds() <= nextDue) {
    }
    timer.rateGroup(5).notify();
    EXPECT_EQ(log.back(), "commit next");
    EXPECT_FALSE(deferred.hasPending());
    EXPECT_EQ(timer.rateGroup(5).observerCount(), 0);
}

} // namespace
