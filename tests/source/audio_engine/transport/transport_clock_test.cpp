// The transport's tie to real time: the sample counter of the device
// callback, its anchor, the conversions of the default anchor and the clock
// thread.

#include "source/audio_engine/transport/realtime_process_timer.h"
#include "source/audio_engine/transport/transport_clock.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Transport::DefaultAnchor;
using Transport::RealtimeProcessTimer;
using Transport::RunModeSwitch;

constexpr int64_t kSecond = 1000000000;

TEST(RunModeSwitch, EveryRequestChangesTheCounterAndItsLowBitNamesTheMode)
{
    struct TCase
    {
        RunModeSwitch::Mode mode;
        uint32_t expected;
    };
    const TCase steps[] = {
        {RunModeSwitch::Mode::Anchored, 1},    {RunModeSwitch::Mode::Anchored, 3}, {RunModeSwitch::Mode::FreeRunning, 4},
        {RunModeSwitch::Mode::FreeRunning, 6}, {RunModeSwitch::Mode::Anchored, 7},
    };
    RunModeSwitch runMode;
    EXPECT_FALSE(runMode.isPending());
    for (const TCase& step : steps) {
        runMode.request(step.mode);
        EXPECT_EQ(runMode.requested(), step.expected);
        EXPECT_EQ(RunModeSwitch::modeOf(runMode.requested()), step.mode);
        EXPECT_TRUE(runMode.isPending());
    }
    runMode.acknowledge(runMode.requested());
    EXPECT_FALSE(runMode.isPending());
}

TEST(RealtimeProcessTimer, BlocksWithAStampThatGoesBackOrIsZeroChangeNothing)
{
    RealtimeProcessTimer timer;
    timer.setSampleRate(48000.0);
    timer.tick(10 * kSecond, 0, 512);
    timer.tick(11 * kSecond, 0, 512);
    EXPECT_EQ(timer.position(), 1024);
    timer.tick(10 * kSecond, 0, 512);
    timer.tick(0, 0, 512);
    EXPECT_EQ(timer.position(), 1024);
    EXPECT_EQ(timer.lastBlockTime(), 11 * kSecond);
    timer.tick(11 * kSecond, 0, 256); // the same stamp again counts
    EXPECT_EQ(timer.position(), 1280);
}

TEST(RealtimeProcessTimer, TheLastOfSeveralAnchorsReBasesOnceAtTheNextBlockWithoutItsSamples)
{
    RealtimeProcessTimer timer;
    timer.setSampleRate(48000.0);
    DefaultAnchor anchor(timer);
    timer.tick(100 * kSecond, 0, 512);
    EXPECT_TRUE(anchor.anchor(100.0, 1.0));
    EXPECT_TRUE(anchor.anchor(100.5, 2.0));
    timer.tick(101 * kSecond, 0, 512);
    // 2 s of position plus the 0.5 s since the anchor's time (the
    // nanosecond scale may truncate one frame away).
    EXPECT_NEAR(double(timer.position()), 2 * 48000 + 24000, 1.0);
    const int64_t rebased = timer.position();
    EXPECT_EQ(timer.activeAnchorPosition(), 96000);
    EXPECT_EQ(timer.activeAnchorTime(), int64_t(100.5 * 1e9));
    EXPECT_FALSE(timer.runModeSwitch().isPending());
    timer.tick(102 * kSecond, 0, 512);
    EXPECT_EQ(timer.position(), rebased + 512);

    anchor.freeRun();
    timer.tick(103 * kSecond, 0, 512);
    EXPECT_EQ(timer.position(), rebased + 512) << "free running keeps the count; the switching block adds nothing";
    timer.tick(104 * kSecond, 0, 512);
    EXPECT_EQ(timer.position(), rebased + 1024);
}

TEST(RealtimeProcessTimer, TheDefaultAnchorProjectsTheCounterToAndFromSystemTime)
{
    RealtimeProcessTimer timer;
    timer.setSampleRate(48000.0);
    DefaultAnchor anchor(timer);
    timer.tick(50 * kSecond, 0, 480);
    anchor.anchor(50.0, 10.0);
    // While the anchor is pending the conversions use it.
    constexpr double frame = 1.0 / 48000.0;
    EXPECT_NEAR(anchor.eternalAtTime(50.25), 10.25, frame);
    timer.tick(50 * kSecond + kSecond / 10, 0, 480); // re-based: 10.1 s
    EXPECT_NEAR(double(timer.position()), 484800, 1.0);
    EXPECT_NEAR(anchor.eternalAtTime(50.1), 10.1, frame);
    EXPECT_NEAR(anchor.eternalAtTime(50.6), 10.6, frame);
    EXPECT_NEAR(anchor.eternalAtTime(50.0), 10.0, frame);
    EXPECT_NEAR(anchor.timeAtEternal(10.6), 50.6, frame);
    EXPECT_NEAR(anchor.timeAtEternal(10.1), 50.1, frame);
}

TEST(RealtimeProcessTimer, TickingIsRealTimeSafe)
{
    if (!TRealTimeCheck::available())
        GTEST_SKIP() << "no real-time check in this build";
    RealtimeProcessTimer timer;
    timer.setSampleRate(44100.0);
    DefaultAnchor anchor(timer);
    anchor.anchor(1.0, 0.0);
    ExpectRealTime([&] {
        for (int64_t i = 1; i < 100; ++i)
            timer.tick(i * kSecond / 100, 0, 441);
    });
}

TEST(TransportClock, APeriodBelowTenMillisecondsOrNoCallbackIsRefused)
{
    Transport::Clock clock;
    EXPECT_FALSE(clock.setTickCallback(0.005, [](double) {}));
    EXPECT_FALSE(clock.setTickCallback(0.01, {}));
    EXPECT_TRUE(clock.setTickCallback(0.01, [](double) {}));
    EXPECT_EQ(clock.query(), 0.0);
}

TEST(TransportClock, TheThreadTicksEveryPeriodAndAStartWhileRunningMakesNoSecondOne)
{
    std::atomic<int> ticks{0};
    std::vector<double> times;
    std::atomic<std::thread::id> tickThread;
    Transport::Clock clock;
    ASSERT_TRUE(clock.setTickCallback(0.01, [&](double time) {
        if (ticks.load() < 100)
            times.push_back(time);
        tickThread = std::this_thread::get_id();
        ++ticks;
    }));
    EXPECT_TRUE(clock.start());
    EXPECT_TRUE(clock.start());
    EXPECT_TRUE(clock.isRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(205));
    EXPECT_TRUE(clock.stop());
    const int counted = ticks.load();
    EXPECT_GE(counted, 5);
    EXPECT_LE(counted, 21) << "one thread at a period of 10 ms";
    EXPECT_NE(tickThread.load(), std::this_thread::get_id());
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.0095) << "the callback's time adds to the period";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ticks.load(), counted) << "nothing ticks after stop";
    EXPECT_FALSE(clock.isRunning());
    EXPECT_TRUE(clock.stop());
}

} // namespace
