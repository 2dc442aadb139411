#include "base/event_queue.h"
#include "base/event_queue_pump.h"
#include "base/system_thread_linux.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Halvorn;

namespace {

// An event that runs a function and counts its deletion.
class FunctionEvent : public IEvent
{
public:
    FunctionEvent(std::function<void()> body, std::atomic<int>* deleted = nullptr)
        : body(std::move(body)), deleted(deleted)
    {
    }
    ~FunctionEvent() override
    {
        if (deleted)
            ++*deleted;
    }
    void execute() override { body(); }
    std::function<void()> body;
    std::atomic<int>* deleted;
};

// Makes the test's main thread the dispatching thread.
class MainThreadNotifier : public IQueueNotifier
{
public:
    MainThreadNotifier() : dispatchThread(std::this_thread::get_id()) {}
    void wake() override { ++wakes; }
    bool isDispatchThread() override { return std::this_thread::get_id() == dispatchThread; }
    std::thread::id dispatchThread;
    std::atomic<int> wakes {0};
};

TEST(EventQueueTest, SendWithoutNotifierRunsAtOnce)
{
    EventQueue queue;
    std::atomic<int> deleted {0};
    int runs = 0;
    bool executed = false;
    EXPECT_TRUE(queue.send(new FunctionEvent([&] { ++runs; }, &deleted), &executed));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(executed);
    EXPECT_EQ(queue.processOne(), 0);
}

TEST(EventQueueTest, ProcessAllRunsOnlyTheEventsQueuedWhenItBegan)
{
    MainThreadNotifier notifier;
    EventQueue queue(&notifier);
    std::vector<std::string> order;
    for (const char* name : {"a", "b", "c"})
        queue.post(new FunctionEvent([&, name] {
            order.push_back(name);
            queue.post(new FunctionEvent([&, name] { order.push_back(std::string(name) + "'"); }));
        }));
    EXPECT_EQ(notifier.wakes, 3);
    queue.processAll();
    EXPECT_EQ(order, (std::vector<std::string> {"a", "b", "c"}));
    EXPECT_EQ(queue.processOne(), 2);
    queue.processAll();
    EXPECT_EQ(order, (std::vector<std::string> {"a", "b", "c", "a'", "b'", "c'"}));
    queue.processAll(); // empty: nothing
}

TEST(EventQueueTest, SendFromAnotherThreadWaitsForTheDispatchingThread)
{
    MainThreadNotifier notifier;
    EventQueue queue(&notifier);
    std::vector<std::string> order;
    std::mutex orderMutex;
    auto record = [&](const char* name) {
        std::lock_guard<std::mutex> guard(orderMutex);
        order.push_back(name);
    };
    const uint32 mainThread = Base::Thread::currentSystemThreadId();
    std::atomic<uint32> ranOn {0};
    std::atomic<bool> sendReturned {false};
    bool result = true;
    bool executed = false;

    queue.post(new FunctionEvent([&] { record("posted first"); }));
    std::thread sender([&] {
        result = queue.send(new FunctionEvent([&] {
                                ranOn = Base::Thread::currentSystemThreadId();
                                record("sent");
                            }),
                            &executed);
        sendReturned = true;
    });
    while (notifier.wakes < 2)
        std::this_thread::yield();
    queue.post(new FunctionEvent([&] { record("posted last"); }));
    EXPECT_FALSE(sendReturned);
    queue.processAll();
    sender.join();
    EXPECT_TRUE(sendReturned);
    EXPECT_FALSE(result);
    EXPECT_TRUE(executed);
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(order, (std::vector<std::string> {"posted first", "sent", "posted last"}));

    // On the dispatching thread itself a send runs at once.
    int runs = 0;
    EXPECT_TRUE(queue.send(new FunctionEvent([&] { ++runs; })));
    EXPECT_EQ(runs, 1);
}

TEST(EventQueueTest, DiscardedSendWakesItsSender)
{
    for (bool destroyQueue : {false, true}) {
        MainThreadNotifier notifier;
        auto* queue = new EventQueue(&notifier);
        std::atomic<int> deleted {0};
        int runs = 0;
        bool executed = true;
        std::thread sender([&] { queue->send(new FunctionEvent([&] { ++runs; }, &deleted), &executed); });
        while (notifier.wakes < 1)
            std::this_thread::yield();
        queue->post(new FunctionEvent([&] { ++runs; }, &deleted));
        if (destroyQueue) {
            delete queue;
            queue = nullptr;
        } else {
            queue->clear();
        }
        sender.join();
        EXPECT_FALSE(executed) << destroyQueue;
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(deleted, 2);
        delete queue;
    }
}

TEST(EventQueueTest, ChannelAndGlobalQueue)
{
    EventQueue& queue = globalEventQueue();
    EXPECT_EQ(&queue, &globalEventQueue());
    EventQueueChannel channel;
    EXPECT_FALSE(channel.isDispatchThread());
    int runs = 0;
    EXPECT_TRUE(channel.send(new FunctionEvent([&] { ++runs; })));
    EXPECT_EQ(runs, 1);

    MainThreadNotifier notifier;
    queue.setNotifier(&notifier);
    EXPECT_TRUE(channel.isDispatchThread());
    bool otherThread = true;
    std::thread([&] { otherThread = channel.isDispatchThread(); }).join();
    EXPECT_FALSE(otherThread);
    channel.post(new FunctionEvent([&] { ++runs; }));
    EXPECT_EQ(notifier.wakes, 1);
    queue.processAll();
    EXPECT_EQ(runs, 2);
    queue.setNotifier(nullptr);
}

TEST(EventQueuePumpTest, PumpsTheGlobalQueueFromItsTimer)
{
    EventQueuePump pump;
    ASSERT_TRUE(pump.hasTimer());
    int runs = 0;
    globalEventQueue().post(new FunctionEvent([&] { ++runs; }));
    QElapsedTimer clock;
    clock.start();
    while (runs == 0 && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(runs, 1);
    EXPECT_GE(clock.elapsed(), 50); // not before its first period

    pump.setHeld(true);
    globalEventQueue().post(new FunctionEvent([&] { ++runs; }));
    pump.pump(true);
    EXPECT_EQ(runs, 1);
    pump.setHeld(false);
    pump.pump(false);
    EXPECT_EQ(runs, 1);
    pump.pump(true);
    EXPECT_EQ(runs, 2);
}

class Runnable : public IRunnable
{
public:
    explicit Runnable(std::function<void()> body, std::atomic<int>* deleted) : body(std::move(body)), deleted(deleted)
    {
    }
    ~Runnable() override { ++*deleted; }
    void run() override { body(); }
    std::function<void()> body;
    std::atomic<int>* deleted;
};

TEST(WorkerThreadTest, StartReturnsOnceTheThreadIsNamed)
{
    std::atomic<int> deleted {0};
    std::string seenName;
    std::atomic<bool> release {false};
    WorkerThread* worker = createWorkerThread("audio.loudness.collector", -1, new Runnable([&] {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        seenName = name;
        while (!release)
            std::this_thread::yield();
    }, &deleted));
    ASSERT_NE(worker, nullptr);
    EXPECT_EQ(worker->getName(), "audio.loudness.collector");
    worker->start();
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    EXPECT_STRNE(name, "audio.loudness."); // the caller keeps its own name
    release = true;
    worker->join();
    EXPECT_EQ(seenName, "audio.loudness.");
    worker->start(); // once only
    delete worker;
    EXPECT_EQ(deleted, 1);

    // A worker never started is deleted with its runnable and its thread ends.
    WorkerThread* idle = createWorkerThread("idle", 4, new Runnable([] {}, &deleted));
    ASSERT_NE(idle, nullptr);
    delete idle;
    EXPECT_EQ(deleted, 2);
}

TEST(WorkerThreadTest, PriorityLevelsAndAffinity)
{
    struct Case
    {
        int32 level;
        int32 nice;
    } cases[] = {
        {0, Base::Thread::niceValueForPriority(Base::Thread::kPriorityLowest)},
        {1, 0},
        {7, 0},
    };
    for (const Case& c : cases) {
        std::atomic<int> deleted {0};
        WorkerThread* worker = createWorkerThread("prio", -1, new Runnable([] {}, &deleted));
        ASSERT_NE(worker, nullptr);
        worker->setPriority(c.level);
        EXPECT_EQ(getpriority(PRIO_PROCESS, worker->getThreadId()), c.nice) << c.level;
        delete worker;
    }

    cpu_set_t processSet;
    ASSERT_EQ(sched_getaffinity(0, sizeof(processSet), &processSet), 0);
    if (!CPU_ISSET(6, &processSet))
        GTEST_SKIP() << "processor 6 is not available";
    std::atomic<int> deleted {0};
    WorkerThread* worker = createWorkerThread("affinity", -1, new Runnable([] {}, &deleted));
    ASSERT_NE(worker, nullptr);
    worker->setAffinity(70);
    cpu_set_t set;
    sched_getaffinity(static_cast<pid_t>(worker->getThreadId()), sizeof(set), &set);
    EXPECT_EQ(CPU_COUNT(&set), 1);
    EXPECT_TRUE(CPU_ISSET(6, &set));
    delete worker;
}

TEST(WorkerThreadTest, SleepSemaphoresAndThreadIds)
{
    const auto start = std::chrono::steady_clock::now();
    sleepFor(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(makeSemaphore(-1), nullptr);
    SemaphoreObject* semaphore = makeSemaphore(1);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_TRUE(semaphore->wait(0));
    EXPECT_FALSE(semaphore->wait(5));
    semaphore->signal(1);
    EXPECT_TRUE(semaphore->wait(-1));
    delete semaphore;
    EXPECT_TRUE(isCurrentThread(currentThreadId()));
    uint32 other = 0;
    std::thread([&] { other = currentThreadId(); }).join();
    EXPECT_FALSE(isCurrentThread(other));
}

} // namespace
