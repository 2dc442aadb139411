#include "foundation/events/connection.h"
#include "foundation/tasks/master_timer_subscription.h"
#include "foundation/events/subject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A connection with no subject that counts its deletions.
class TCountedConnection : public TConnectionBase
{
public:
    explicit TCountedConnection(int* deletions)
        : TConnectionBase(nullptr, 0)
        , m_deletions(deletions)
    {
    }
    ~TCountedConnection() override { ++*m_deletions; }

private:
    int* m_deletions;
};

// The counting rules of a handle pair: the strong side owns the
// connection, latent copies only keep the block alive.
TEST(ConnectionHandle, StrongAndLatentCountsFollowTheirOwners)
{
    int deletions = 0;
    TConnectionHandle strong;
    strong.reset(new TCountedConnection(&deletions));
    ASSERT_NE(strong.block(), nullptr);
    EXPECT_EQ(strong.block()->strongCount, 1);
    EXPECT_EQ(strong.block()->handleCount, 0);
    EXPECT_TRUE(strong.block()->ownsConnection);

    TConnectionHandle latent = strong.latentCopy();
    EXPECT_EQ(strong.block()->handleCount, 1);
    EXPECT_FALSE(latent.expired());

    {
        TConnectionHandle locked = latent.lock();
        EXPECT_EQ(strong.block()->strongCount, 2);
        // Not the last strong reference: the words stay.
        locked.release();
        EXPECT_EQ(locked.connection(), strong.connection());
        EXPECT_EQ(strong.block()->strongCount, 1);
    }

    const TConnectionControlBlock* block = latent.block();
    strong.release();
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(strong.isEmpty());
    // The latent copy keeps the block and reports the end.
    EXPECT_EQ(latent.block(), block);
    EXPECT_EQ(block->strongCount, 0);
    EXPECT_TRUE(latent.expired());
    EXPECT_TRUE(latent.lock().isEmpty());

    latent.releaseLatent();
    EXPECT_TRUE(latent.isEmpty());
    EXPECT_EQ(deletions, 1);
}

TEST(ConnectionHandle, ResetReleasesTheOldConnectionFirst)
{
    int firstDeletions = 0;
    int secondDeletions = 0;
    TConnectionHandle handle;
    handle.reset(new TCountedConnection(&firstDeletions));
    handle.reset(new TCountedConnection(&secondDeletions));
    EXPECT_EQ(firstDeletions, 1);
    EXPECT_EQ(secondDeletions, 0);
    EXPECT_EQ(handle.block()->strongCount, 1);
    handle.release();
    EXPECT_EQ(secondDeletions, 1);
}

TEST(ConnectionHandle, EmptyHandlesAreHarmless)
{
    TConnectionHandle empty;
    EXPECT_TRUE(empty.expired());
    EXPECT_TRUE(empty.lock().isEmpty());
    EXPECT_TRUE(empty.latentCopy().isEmpty());
    empty.release();
    empty.releaseLatent();
    EXPECT_TRUE(empty.isEmpty());

    TLatentSubjectConnection latent;
    latent.disconnect();
    EXPECT_FALSE(latent.isConnected());
}

TEST(ConnectionHandle, MovingLeavesTheSourceEmpty)
{
    int deletions = 0;
    TConnectionHandle source;
    source.reset(new TCountedConnection(&deletions));
    TConnectionHandle target(std::move(source));
    EXPECT_TRUE(source.isEmpty());
    EXPECT_EQ(target.block()->strongCount, 1);
    target.release();
    EXPECT_EQ(deletions, 1);
}

// The subject's side: the entry's handle is the only strong reference, and
// the control block outlives the subject as long as a latent handle does.
TEST(SubjectConnections, ObserverHandlesAreLatentReferences)
{
    TSubject<void()> subject;
    TLatentSubjectConnection first = subject.observeWith([] {});
    const TConnectionHandle& entryHandle = subject.entryAt(0).connection;
    ASSERT_NE(entryHandle.block(), nullptr);
    EXPECT_EQ(entryHandle.block()->strongCount, 1);
    EXPECT_EQ(entryHandle.block()->handleCount, 1);
    {
        TLatentSubjectConnection copy = first;
        EXPECT_EQ(entryHandle.block()->handleCount, 2);
    }
    EXPECT_EQ(entryHandle.block()->handleCount, 1);
    EXPECT_EQ(subject.entryAt(0).connection.connection()->subject, &subject);
    EXPECT_EQ(subject.entryAt(0).connection.connection()->index, 0);
}

// Many observers: the entry array starts at capacity 8 and then grows by the
// golden-ratio rule; relocation keeps every connection's index.
TEST(SubjectConnections, GrowthKeepsEveryIndex)
{
    TSubject<void()> subject;
    std::vector<TLatentSubjectConnection> handles;
    std::vector<int64_t> capacities;
    int calls = 0;
    for (int i = 0; i < 31; ++i) {
        handles.push_back(subject.observeWith([&calls] { ++calls; }));
        if (capacities.empty() || capacities.back() != subject.entryCapacity())
            capacities.push_back(subject.entryCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int64_t>{8, 12, 19, 30, 48}));
    for (int64_t i = 0; i < subject.entryCount(); ++i)
        EXPECT_EQ(subject.entryAt(i).connection.connection()->index, i);
    for (const TLatentSubjectConnection& handle : handles)
        EXPECT_TRUE(handle.isConnected());
    subject.notify();
    EXPECT_EQ(calls, 31);
}

// Ending one observer from inside the notification, at each position
// relative to the one that ends it: an observer not yet reached is skipped
// in the same pass, and the survivors' indices match their new places.
TEST(SubjectConnections, DisconnectingAnotherObserverDuringANotification)
{
    struct TCase
    {
        int ender;
        int victim;
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        {0, 2, {"0", "1", "3"}},
        {2, 0, {"0", "1", "2", "3"}},
        {1, 3, {"0", "1", "2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ender * 10 + c.victim);
        TSubject<void()> subject;
        std::vector<std::string> calls;
        std::vector<TLatentSubjectConnection> handles(4);
        for (int i = 0; i < 4; ++i) {
            handles[i] = subject.observeWith([&, i] {
                calls.push_back(std::to_string(i));
                if (i == c.ender)
                    handles[c.victim].disconnect();
            });
        }
        subject.notify();
        EXPECT_EQ(calls, c.expected);
        EXPECT_FALSE(handles[c.victim].isConnected());
        ASSERT_EQ(subject.entryCount(), 3);
        for (int64_t i = 0; i < 3; ++i)
            EXPECT_EQ(subject.entryAt(i).connection.connection()->index, i);
    }
}

TEST(SubjectConnections, AnObserverAddedDuringANotificationJoinsTheNextOne)
{
    TSubject<void()> subject;
    std::vector<std::string> calls;
    TSubjectConnection late;
    subject.observeWith([&] {
        calls.push_back("a");
        if (!late.isConnected())
            late = subject.observeWith([&calls] { calls.push_back("late"); });
    });
    subject.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    subject.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "late"}));
}

TEST(SubjectConnections, MoveAssignmentEndsTheOldConnectionBeforeTakingTheNew)
{
    TSubject<void()> subject;
    std::vector<std::string> calls;
    TSubjectConnection held = subject.observeWith([&calls] { calls.push_back("old"); });
    TSubjectConnection other = subject.observeWith([&calls] { calls.push_back("new"); });
    held = std::move(other);
    EXPECT_TRUE(held.isConnected());
    EXPECT_FALSE(other.isConnected());
    EXPECT_EQ(subject.observerCount(), 1);
    subject.notify();
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

class TTicking
{
public:
    void BlinkEditCursor() { ++blinks; }
    void step(int amount) { total += amount; }
    int blinks = 0;
    int total = 0;
};

TEST(SubjectConnections, MemberObserversKeepTheObjectInTheEntryWord)
{
    TSubject<void(int)> subject;
    TTicking object;
    TLatentSubjectConnection connection = subject.observe<&TTicking::step>(&object);
    EXPECT_EQ(subject.entryAt(0).context, &object);
    subject.notify(3);
    subject.notify(4);
    EXPECT_EQ(object.total, 7);
    connection.disconnect();
    subject.notify(5);
    EXPECT_EQ(object.total, 7);
}

// The subscription joins the group of its rate; rates without a group of
// their own join the once-a-second group.
TEST(SubjectConnections, MasterTimerSubscriptionJoinsTheGroupOfItsRate)
{
    const int groupRates[] = {100, 25, 20, 10, 5, 3, 2, 1};
    struct TCase
    {
        int rate;
        int groupRate;
    };
    const TCase cases[] = {{100, 100}, {25, 25}, {20, 20}, {10, 10}, {5, 5}, {3, 3},
                           {2, 2},     {1, 1},   {7, 1},   {50, 1},  {0, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        TMasterTimer timer;
        TTicking application;
        {
            TSubjectConnection subscription = SubscribeToMasterTimer(timer, &application, c.rate);
            for (int groupRate : groupRates)
                timer.rateGroup(groupRate).notify();
            EXPECT_EQ(application.blinks, 1);
            timer.rateGroup(c.groupRate).notify();
            EXPECT_EQ(application.blinks, 2);
        }
        // The application's connection ends with it.
        timer.rateGroup(c.groupRate).notify();
        EXPECT_EQ(application.blinks, 2);
    }
}

} // namespace
