#include "lib.qtx/source/documents/thread_task.h"

#include "tests/support/pump_until.h"

#include <QtCore/QMutex>
#include <QtCore/QSemaphore>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// A task that records its start and waits until the test lets it go.
class TGateThreadTask final : public TThreadTask
{
public:
    TGateThreadTask(int number, QSemaphore& gate, std::vector<int>& started, QMutex& mutex,
                    std::atomic<int>& controllers)
        : m_number(number)
        , m_gate(gate)
        , m_started(started)
        , m_mutex(mutex)
        , m_controllers(controllers)
    {
    }

protected:
    void work() override
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_started.push_back(m_number);
        }
        m_gate.acquire();
    }
    ABackgroundTaskControllerPtr createController() override
    {
        ++m_controllers;
        return {};
    }

private:
    int m_number;
    QSemaphore& m_gate;
    std::vector<int>& m_started;
    QMutex& m_mutex;
    std::atomic<int>& m_controllers;
};

// At most three tasks run; the others wait and start in the order they
// were started as places become free.
TEST(ThreadTaskQueue, RunsAtMostThreeInOrderOfStarting)
{
    QSemaphore gate;
    std::vector<int> started;
    QMutex mutex;
    std::atomic<int> controllers{0};
    const auto startedSoFar = [&] {
        const QMutexLocker lock(&mutex);
        return started;
    };
    for (int number = 0; number < 5; ++number)
        (new TGateThreadTask(number, gate, started, mutex, controllers))->startTask();
    EXPECT_EQ(TThreadTask::queuedTaskCount(), 5);
    EXPECT_EQ(TThreadTask::runningTaskCount(), 3);
    EXPECT_EQ(controllers.load(), 3) << "a controller is made as a task leaves the queue";
    ASSERT_TRUE(PumpUntil([&] { return startedSoFar().size() == 3; }));
    std::vector<int> first = startedSoFar();
    std::sort(first.begin(), first.end()); // the three threads race to their first line
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));

    gate.release(1);
    ASSERT_TRUE(PumpUntil([&] { return startedSoFar().size() == 4; }));
    EXPECT_EQ(startedSoFar().back(), 3);
    EXPECT_EQ(TThreadTask::runningTaskCount(), 3);
    gate.release(4);
    ASSERT_TRUE(PumpUntil([&] { return TThreadTask::queuedTaskCount() == 0; }));
    EXPECT_EQ(startedSoFar().size(), 5u);
    EXPECT_EQ(startedSoFar().back(), 4);
    EXPECT_EQ(controllers.load(), 5);
}

} // namespace
