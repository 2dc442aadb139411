#include "source/audio_engine/hooks/device_hooks.h"
#include "source/audio_engine/events/queue_events.h"
#include "source/audio_engine/wait_condition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough that a thread which could go on would have done so.
constexpr auto kSettle = 50ms;

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(QueueHandshake, AStreamingQueueWithoutCommandsRunsAPassAtOnce)
{
    TWaitCondition handshake(false);
    handshake.notifyNewStatus(2);
    EXPECT_FALSE(handshake.waitForPassOrBreak());
    EXPECT_TRUE(handshake.inPass());
    handshake.endPass();
    EXPECT_FALSE(handshake.inPass());
}

TEST(QueueHandshake, KickOrANewCommandEndsTheSuspendState)
{
    for (bool byKick : {true, false}) {
        TWaitCondition handshake(false);
        handshake.notifyNewStatus(1);
        std::thread queue([&] { handshake.enterSuspendStateAndWaitForBreak(); });
        handshake.waitForSuspendStateEntered();
        EXPECT_TRUE(handshake.isSuspended());
        if (byKick) {
            handshake.kickEventLoop();
        } else {
            handshake.beginCommand();
        }
        queue.join();
        EXPECT_FALSE(handshake.isSuspended());
        EXPECT_FALSE(handshake.isKicked());
        if (!byKick)
            handshake.endCommand();
    }
}

TEST(QueueHandshake, ACommandHeldWhenTheSuspendStateIsEnteredDoesNotEndItAgain)
{
    TWaitCondition handshake(false);
    handshake.notifyNewStatus(1);
    handshake.beginCommand();
    std::atomic<bool> left{false};
    std::thread queue([&] {
        handshake.enterSuspendStateAndWaitForBreak();
        left = true;
    });
    handshake.waitForSuspendStateEntered();
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(left.load()) << "no busy loop while the command is held";
    handshake.notifyNewStatus(2);
    queue.join();
    handshake.endCommand();
}

TEST(QueueHandshake, BeginCommandDuringAPassReturnsOnlyAfterThePassEnds)
{
    TWaitCondition handshake(false);
    handshake.notifyNewStatus(2);
    ASSERT_FALSE(handshake.waitForPassOrBreak());
    std::atomic<bool> begun{false};
    std::thread controller([&] {
        handshake.beginCommand();
        begun = true;
    });
    ASSERT_TRUE(WaitFor([&] { return handshake.pendingCommands() == 1; }));
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(begun.load());
    handshake.endPass();
    controller.join();
    EXPECT_TRUE(begun.load());

    // A second controller does not wait: no pass runs.
    EXPECT_EQ(handshake.beginCommand(), 2);
    handshake.endCommand();
    handshake.endCommand();
}

TEST(QueueHandshake, OnlyTheLastEndCommandLetsTheNextPassRun)
{
    TWaitCondition handshake(false);
    handshake.notifyNewStatus(2);
    handshake.beginCommand();
    handshake.beginCommand();
    std::promise<bool> answer;
    std::atomic<bool> returned{false};
    std::thread queue([&] {
        answer.set_value(handshake.waitForPassOrBreak());
        returned = true;
    });
    std::this_thread::sleep_for(kSettle);
    handshake.endCommand();
    std::this_thread::sleep_for(kSettle);
    EXPECT_FALSE(returned.load()) << "one command still holds the queue";
    handshake.endCommand();
    EXPECT_FALSE(answer.get_future().get()) << "the pass runs without a trip to the loop top";
    queue.join();
    handshake.endPass();
}

TEST(QueueHandshake, AKickWhileWaitingForCommandsBreaksToTheLoopTop)
{
    TWaitCondition handshake(false);
    handshake.notifyNewStatus(2);
    handshake.beginCommand();
    std::promise<bool> answer;
    std::thread queue([&] { answer.set_value(handshake.waitForPassOrBreak()); });
    std::this_thread::sleep_for(kSettle);
    handshake.kickEventLoop();
    EXPECT_TRUE(answer.get_future().get());
    queue.join();
    EXPECT_FALSE(handshake.isKicked());
    EXPECT_FALSE(handshake.inPass());
    handshake.endCommand();
}

TEST(QueueHandshake, ANewStatusBreaksAWaitingQueueThread)
{
    TWaitCondition handshake(false);
    handshake.notifyNewStatus(2);
    handshake.beginCommand();
    std::promise<bool> answer;
    std::thread queue([&] { answer.set_value(handshake.waitForPassOrBreak()); });
    std::this_thread::sleep_for(kSettle);
    handshake.notifyNewStatus(1);
    EXPECT_TRUE(answer.get_future().get());
    queue.join();
    handshake.endCommand();
}

TEST(QueueHandshake, TimedWaitForTheSuspendState)
{
    TWaitCondition handshake(false);
    EXPECT_FALSE(handshake.waitForSuspendStateEntered(0));
    EXPECT_FALSE(handshake.waitForSuspendStateEntered(-5));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(handshake.waitForSuspendStateEntered(20));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_FALSE(handshake.waitForSuspendStateEntered(std::numeric_limits<int64_t>::min()));

    handshake.notifyNewStatus(1);
    std::thread queue([&] { handshake.enterSuspendStateAndWaitForBreak(); });
    EXPECT_TRUE(handshake.waitForSuspendStateEntered(std::numeric_limits<int64_t>::max()));
    EXPECT_TRUE(handshake.waitForSuspendStateEntered(0));
    handshake.kickEventLoop();
    queue.join();
}

// Records the drop-out announcements posted to the processing side.
class TAnnouncementDevice final : public IAudioDeviceHooks
{
public:
    TAnnouncementDevice() { InstallAudioDeviceHooks(this); }
    ~TAnnouncementDevice() override { InstallAudioDeviceHooks(nullptr); }
    void postToProcessingSide(TAny&& event) override
    {
        if (const auto* announcement = event.get<TEventDropOutPotential>())
            announcements.push_back(announcement->potential);
    }
    std::vector<bool> announcements;
};

TEST(QueueHandshake, NestedCommandsAnnounceAPotentialDropOutOnce)
{
    TAnnouncementDevice device;
    {
        TWaitCondition handshake(true);
        {
            TScopedQueueCommand outer(handshake);
            TScopedQueueCommand inner(handshake);
            EXPECT_EQ(handshake.pendingCommands(), 2);
        }
        EXPECT_EQ(handshake.pendingCommands(), 0);
    }
    EXPECT_EQ(device.announcements, (std::vector<bool>{true, false}));

    device.announcements.clear();
    TWaitCondition quiet(false);
    {
        TScopedQueueCommand command(quiet);
    }
    EXPECT_TRUE(device.announcements.empty());
}

TEST(QueueHandshake, AReleasedScopeLeavesTheCountAlone)
{
    TWaitCondition handshake(false);
    {
        TScopedQueueCommand command(handshake);
        handshake.endCommand();
        command.setReleased();
    }
    EXPECT_EQ(handshake.pendingCommands(), 0);
}

} // namespace
