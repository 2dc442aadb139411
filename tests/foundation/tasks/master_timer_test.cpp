#include "foundation/tasks/master_timer.h"

#include "tests/support/log_capture.h"
#include "tests/support/pump_until.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimerEvent>

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A master timer on a clock the test sets, ticked by hand.
class TManualMasterTimer : public TMasterTimer
{
public:
    int64_t clockMilliseconds() const override { return now.load(); }
    void tickAt(int64_t time)
    {
        now = time;
        QTimerEvent event(0);
        timerEvent(&event);
    }
    void postedTickAt(int64_t time, QEvent::Type type = tickEventType())
    {
        now = time;
        QEvent event(type);
        customEvent(&event);
    }
    std::atomic<int64_t> now{0}; // read by callLater on other threads
};

constexpr int kRates[] = {100, 25, 20, 10, 5, 3, 2, 1};

std::string Stamp(const std::string& name, int64_t time)
{
    std::string stamp = name;
    stamp += '@';
    stamp += std::to_string(time);
    return stamp;
}

// Counts the fires of every group.
struct TGroupCounter
{
    explicit TGroupCounter(TMasterTimer& timer)
    {
        for (int i = 0; i < TMasterTimer::kGroupCount; ++i)
            connections.push_back(timer.rateGroup(kRates[i]).observeWith([this, i] { ++counts[i]; }));
    }
    std::array<int, TMasterTimer::kGroupCount> counts{};
    std::vector<TLatentSubjectConnection> connections;
};

TEST(MasterTimer, RatesMapToTheirGroups)
{
    struct TCase
    {
        int rate;
        int group;
        int64_t interval;
    };
    const TCase cases[] = {{100, 0, 10}, {25, 1, 40}, {20, 2, 50}, {10, 3, 100}, {5, 4, 200}, {3, 5, 333},
                           {2, 6, 500}, {1, 7, 1000}, {50, 7, 1000}, {0, 7, 1000}, {-5, 7, 1000}};
    TMasterTimer timer;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(TMasterTimer::groupIndexForRate(c.rate), c.group);
        EXPECT_EQ(TMasterTimer::groupInterval(c.group), c.interval);
        EXPECT_EQ(&timer.rateGroup(c.rate), &timer.rateGroup(kRates[c.group]));
    }
}

// Ten seconds of ticks every 10 ms: each group fires once per interval,
// rounded up to whole ticks (the 333 ms group drifts to 340 ms).
TEST(MasterTimer, TenSecondsOfTicksFireEachGroupAtItsRate)
{
    TManualMasterTimer timer;
    TGroupCounter counter(timer);
    for (int64_t time = 10; time <= 10000; time += 10)
        timer.tickAt(time);
    EXPECT_EQ(counter.counts, (std::array<int, 8>{1000, 250, 200, 100, 50, 29, 20, 10}));
    EXPECT_TRUE(timer.hasTicked());
    EXPECT_EQ(timer.lastTick(), 10000);
}

// Late ticks do not catch up: a group fires at most once per tick.
TEST(MasterTimer, ALateTickFiresEachGroupOnce)
{
    TManualMasterTimer timer;
    TGroupCounter counter(timer);
    timer.tickAt(5000);
    EXPECT_EQ(counter.counts, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    timer.tickAt(5010);
    EXPECT_EQ(counter.counts, (std::array<int, 8>{2, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(MasterTimer, AnUrgentTickFiresOnlyTheThreeFastestGroups)
{
    TManualMasterTimer timer;
    TGroupCounter counter(timer);
    timer.now = 2000;
    timer.tickUrgentOnly();
    EXPECT_EQ(counter.counts, (std::array<int, 8>{1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(timer.lastTick(), 2000);
    timer.tickAt(2000);
    EXPECT_EQ(counter.counts, (std::array<int, 8>{2, 1, 1, 1, 1, 1, 1, 1}));
}

TEST(MasterTimer, APostedTickRunsOnlyFiftyMillisecondsAfterTheLast)
{
    struct TCase
    {
        int64_t time;
        bool ownType;
        int fires; // of the 100 per second group, so far
    };
    const TCase cases[] = {{1049, true, 1}, {1050, false, 1}, {1050, true, 2}, {1099, true, 2}, {1100, true, 3}};
    TManualMasterTimer timer;
    TGroupCounter counter(timer);
    timer.tickAt(1000);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.time);
        timer.postedTickAt(c.time, c.ownType ? TMasterTimer::tickEventType() : QEvent::User);
        EXPECT_EQ(counter.counts[0], c.fires);
    }
}

TEST(MasterTimer, ATickInsideATickDoesNothing)
{
    TManualMasterTimer timer;
    int outer = 0;
    auto connection = timer.rateGroup(100).observeWith([&] {
        ++outer;
        timer.tickAt(timer.now); // an observer that ends up ticking again
        timer.tickUrgentOnly();
    });
    timer.tickAt(10);
    EXPECT_EQ(outer, 1);
}

TEST(MasterTimer, AThrowingObserverEndsOnlyItsGroup)
{
    TManualMasterTimer timer;
    TGroupCounter before(timer);
    auto thrower = timer.rateGroup(10).observeWith([] { throw std::runtime_error("observer failed"); });
    TGroupCounter after(timer);
    TLogCapture capture;
    timer.tickAt(1000);
    EXPECT_EQ(before.counts, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(after.counts, (std::array<int, 8>{1, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(capture.take().size(), 1u);
}

// The groups' observers may disconnect themselves while their group fires.
TEST(MasterTimer, AnObserverMayLeaveItsGroupWhileItFires)
{
    TManualMasterTimer timer;
    int calls = 0;
    TLatentSubjectConnection connection;
    connection = timer.rateGroup(5).observeWith([&] {
        ++calls;
        connection.disconnect();
    });
    timer.tickAt(200);
    timer.tickAt(400);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(timer.rateGroup(5).entryCount(), 0);
}

class MasterTimerCallsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        timer.start(); // delayed calls are taken only while running
        for (int64_t time = 10; time <= 1000; time += 10)
            timer.tickAt(time); // the 20 per second step last ran at 1000
    }
    std::function<void()> note(const std::string& name)
    {
        return [this, name] { ran.push_back(Stamp(name, timer.now)); };
    }
    void tickUntil(int64_t end)
    {
        for (int64_t time = timer.now + 10; time <= end; time += 10)
            timer.tickAt(time);
    }

    TManualMasterTimer timer;
    std::vector<std::string> ran;
};

TEST(MasterTimer, ACallRunsAtTheFirstTwentyPerSecondStepAfterItsDelay)
{
    struct TCase
    {
        int64_t delay;
        int64_t runsAt;
    };
    const TCase cases[] = {{0, 1050}, {49, 1050}, {50, 1050}, {51, 1100}, {120, 1150}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.delay);
        TManualMasterTimer timer;
        timer.start();
        for (int64_t time = 10; time <= 1000; time += 10)
            timer.tickAt(time); // the 20 per second step last ran at 1000
        std::vector<int64_t> ran;
        timer.callLater([&] { ran.push_back(timer.now.load()); }, c.delay, 1);
        EXPECT_TRUE(ran.empty()); // never at once
        for (int64_t time = 1010; time <= 1200; time += 10)
            timer.tickAt(time);
        EXPECT_EQ(ran, (std::vector<int64_t>{c.runsAt}));
    }
}

TEST_F(MasterTimerCallsTest, ALaterRequestWithTheSameKeyReplacesTheEarlier)
{
    timer.callLater(note("first"), 100, 7);
    timer.now = 1030;
    timer.callLater(note("second"), 200, 7);
    EXPECT_EQ(timer.pendingCallCount(), 1);
    tickUntil(1300);
    EXPECT_EQ(ran, (std::vector<std::string>{"second@1250"}));
}

TEST_F(MasterTimerCallsTest, DueCallsRunInKeyOrder)
{
    timer.callLater(note("k9"), 10, 9);
    timer.callLater(note("k2"), 30, 2);
    timer.callLater(note("k5"), 0, 5);
    tickUntil(1050);
    EXPECT_EQ(ran, (std::vector<std::string>{"k2@1050", "k5@1050", "k9@1050"}));
}

TEST_F(MasterTimerCallsTest, ACallMayRequestItselfAgain)
{
    int runs = 0;
    std::function<void()> again = [&] {
        ran.push_back(std::to_string(timer.now.load()));
        if (++runs < 3)
            timer.callLater(again, 10, 4);
    };
    timer.callLater(again, 0, 4);
    tickUntil(1300);
    EXPECT_EQ(ran, (std::vector<std::string>{"1050", "1100", "1150"}));
}

// A delay too large for the clock waits for the stop instead of wrapping
// round into the past; a very negative one runs at the next step.
TEST_F(MasterTimerCallsTest, ExtremeDelaysNeitherWrapNorRunAtOnce)
{
    timer.callLater(note("max"), std::numeric_limits<int64_t>::max(), 1);
    timer.callLater(note("min"), std::numeric_limits<int64_t>::min(), 2);
    EXPECT_TRUE(ran.empty());
    tickUntil(2000);
    EXPECT_EQ(ran, (std::vector<std::string>{"min@1050"}));
    timer.stop();
    EXPECT_EQ(ran, (std::vector<std::string>{"min@1050", "max@2000"}));
}

TEST(MasterTimer, DueTimesHoldAtTheLimits)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct TCase
    {
        int64_t now;
        int64_t delay;
        int64_t due;
    };
    const TCase cases[] = {{1000, 50, 1050}, {1000, -50, 950}, {1000, kMax, kMax}, {kMax, 1, kMax},
                           {-1000, kMin, kMin}, {kMax, kMin, -1}};
    for (const TCase& c : cases)
        EXPECT_EQ(DueTime(c.now, c.delay), c.due) << c.now << " + " << c.delay;
}

TEST_F(MasterTimerCallsTest, AThrowingCallIsLoggedAndTheOthersStillRun)
{
    timer.callLater([] { throw std::runtime_error("call failed"); }, 0, 1);
    timer.callLater(note("after"), 0, 2);
    TLogCapture capture;
    tickUntil(1050);
    EXPECT_EQ(ran, (std::vector<std::string>{"after@1050"}));
    EXPECT_EQ(capture.take().size(), 1u);
}

TEST_F(MasterTimerCallsTest, StopRunsWhatIsPendingAndDropsLaterRequests)
{
    timer.callLater(note("soon"), 10, 1);
    timer.callLater(
        [this] {
            ran.push_back("late");
            timer.callLater(note("during stop"), 0, 3);
        },
        100000, 2);
    timer.stop();
    EXPECT_EQ(ran, (std::vector<std::string>{"soon@1000", "late"}));
    EXPECT_EQ(timer.pendingCallCount(), 0);
    EXPECT_FALSE(timer.isRunning());
    timer.callLater(note("stopped"), 0, 4); // dropped
    EXPECT_EQ(timer.pendingCallCount(), 0);
}

TEST(MasterTimer, DestroyingTheTimerDropsPendingCallsUncalled)
{
    auto token = std::make_shared<int>(0);
    bool called = false;
    {
        TManualMasterTimer timer;
        timer.start();
        timer.callLater([token, &called] { called = true; }, 0, 1);
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(token.use_count(), 1);
}

// Requests from other threads while the main thread ticks: each key's last
// request runs once.
TEST(MasterTimer, CallsRequestedFromOtherThreadsRunOnTheMainThread)
{
    TManualMasterTimer timer;
    timer.start();
    constexpr int kThreads = 4;
    constexpr int kKeys = 50;
    std::atomic<int> calls{0};
    std::atomic<bool> offMain{false};
    QThread* mainThread = QThread::currentThread();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kKeys; ++k)
                timer.callLater(
                    [&] {
                        calls.fetch_add(1);
                        if (QThread::currentThread() != mainThread)
                            offMain.store(true);
                    },
                    0, uint64_t(t * kKeys + k));
        });
    }
    int64_t time = 0;
    while (calls.load() < kThreads * kKeys && time < 100000)
        timer.tickAt(time += 10);
    for (std::thread& thread : threads)
        thread.join();
    timer.tickAt(time += 50);
    EXPECT_EQ(calls.load(), kThreads * kKeys);
    EXPECT_FALSE(offMain.load());
}

TEST(MasterTimer, PumpsEventsInTheTenPerSecondStepWhenAsked)
{
    for (const bool pump : {false, true}) {
        SCOPED_TRACE(pump);
        TManualMasterTimer timer;
        timer.setPumpEventsDuringTicks(pump);
        timer.tickAt(1000);
        bool delivered = false;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
        timer.tickAt(1050); // no 10 per second step: nothing pumped
        EXPECT_FALSE(delivered);
        timer.tickAt(1100);
        EXPECT_EQ(delivered, pump);
        QCoreApplication::processEvents();
        EXPECT_TRUE(delivered);
    }
}

// A short real run on the Qt timer: faster groups never fire less often.
TEST(MasterTimer, ARealRunFiresFasterGroupsMoreOften)
{
    TMasterTimer timer;
    TGroupCounter counter(timer);
    timer.start();
    EXPECT_TRUE(timer.isRunning());
    QElapsedTimer elapsed;
    elapsed.start();
    PumpUntil([&] { return elapsed.elapsed() >= 600; });
    timer.stop();
    EXPECT_GT(counter.counts[0], 0);
    EXPECT_GT(counter.counts[4], 0); // 5 per second within 600 ms
    for (int i = 1; i < TMasterTimer::kGroupCount; ++i)
        EXPECT_GE(counter.counts[i - 1], counter.counts[i]) << i;
}

} // namespace
