// Named events leave nothing behind: the last user removes the object, and
// an opener racing with that removal still ends up with the live event.
#include "platform/ipc/named_event_linux.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Halvorn::NamedEvent;

namespace {

std::string UniqueName()
{
    static int counter = 0;
    return "kz-named-event-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Whether the object is still in the system's list of shared memory.
bool ObjectExists(const std::string& name)
{
    return access(("/dev/shm" + NamedEvent::systemName(name)).c_str(), F_OK) == 0;
}

class NamedEventLifetime : public ::testing::Test
{
protected:
    // A failed test may leave its object; the next run must not find it.
    void TearDown() override { shm_unlink(NamedEvent::systemName(name).c_str()); }

    const std::string name = UniqueName();
};

TEST_F(NamedEventLifetime, TheLastUserRemovesTheObject)
{
    std::unique_ptr<NamedEvent> first = NamedEvent::open(name);
    std::unique_ptr<NamedEvent> second = NamedEvent::open(name);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(ObjectExists(name));
    first.reset();
    EXPECT_TRUE(ObjectExists(name)) << "another user still holds it";
    second.reset();
    EXPECT_FALSE(ObjectExists(name));
}

TEST_F(NamedEventLifetime, UsersComingAndGoingShareOneEvent)
{
    std::unique_ptr<NamedEvent> staying = NamedEvent::open(name);
    ASSERT_NE(staying, nullptr);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<NamedEvent> visitor = NamedEvent::open(name);
        ASSERT_NE(visitor, nullptr);
        ASSERT_TRUE(visitor->set());
        visitor.reset();
        EXPECT_TRUE(staying->waitAndReset(0)) << "the set of visit " << i << " reached the one that stayed";
    }
}

TEST_F(NamedEventLifetime, AnEventOpenedAfterTheLastCloseStartsAfresh)
{
    std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->set());
    event.reset();
    ASSERT_FALSE(ObjectExists(name));
    event = NamedEvent::open(name);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->waitAndReset(0)) << "a new event is not set";
}

// Many threads open and close the name at once, so that openers meet blocks
// whose last user is just removing them: none fails, nothing is left, and
// afterwards the name still leads every opener to one shared event.
TEST_F(NamedEventLifetime, OpenersRacingTheLastCloseEndUpWithTheLiveEvent)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
                if (!event || !event->set())
                    ++failures;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_FALSE(ObjectExists(name));

    // With one user staying, every later opening joins it.
    std::unique_ptr<NamedEvent> listener = NamedEvent::open(name);
    ASSERT_NE(listener, nullptr);
    threads.clear();
    std::atomic<int> failedOpens{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds / 10; ++i) {
                std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
                if (!event)
                    ++failedOpens;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failedOpens.load(), 0);
    std::unique_ptr<NamedEvent> last = NamedEvent::open(name);
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->set());
    EXPECT_TRUE(listener->waitAndReset(0));
    last.reset();
    listener.reset();
    EXPECT_FALSE(ObjectExists(name));
}

// The count lives in the shared block, so users in other processes count too.
TEST_F(NamedEventLifetime, UsersInAnotherProcessKeepTheObject)
{
    std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
    ASSERT_NE(event, nullptr);
    int toChild[2];
    int toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<NamedEvent> own = NamedEvent::open(name);
        const char opened = own ? 1 : 0;
        (void)!write(toParent[1], &opened, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        own.reset();
        _exit(0);
    }
    char opened = 0;
    ASSERT_EQ(read(toParent[0], &opened, 1), 1);
    ASSERT_EQ(opened, 1);
    event.reset();
    EXPECT_TRUE(ObjectExists(name)) << "the other process still holds it";
    const char go = 1;
    ASSERT_EQ(write(toChild[1], &go, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(ObjectExists(name));
    for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
        close(fd);
}

// A process killed while it waits (a program stopped by the user or a test
// run cut short) leaves nothing held: the others still set and wait.
TEST_F(NamedEventLifetime, AWaiterKilledMidWaitLeavesTheEventUsable)
{
    std::unique_ptr<NamedEvent> event = NamedEvent::open(name);
    ASSERT_NE(event, nullptr);
    for (int round = 0; round < 5; ++round) {
        int toParent[2];
        ASSERT_EQ(pipe(toParent), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::unique_ptr<NamedEvent> own = NamedEvent::open(name);
            const char opened = own ? 1 : 0;
            (void)!write(toParent[1], &opened, 1);
            if (own)
                own->waitAndReset(-1);
            _exit(0);
        }
        char opened = 0;
        ASSERT_EQ(read(toParent[0], &opened, 1), 1);
        ASSERT_EQ(opened, 1);
        // Most rounds kill the child inside its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(toParent[0]);
        close(toParent[1]);

        std::atomic<bool> woken {false};
        std::thread waiter([&] { woken = event->waitAndReset(10000); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(event->set());
        waiter.join();
        EXPECT_TRUE(woken) << "round " << round;
    }
}

} // namespace
