#include "platform/ipc/event_queue_service.h"

#include "base/event_queue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Halvorn;

namespace {

class MapRegistry : public IServiceRegistry
{
public:
    ~MapRegistry() override
    {
        for (auto& [name, entry] : entries)
            entry.second(entry.first);
    }
    const char* findServiceName(const char* name) override
    {
        const auto found = entries.find(name);
        return found == entries.end() ? nullptr : found->first.c_str();
    }
    bool addService(const char* name, void* object, Deleter deleter) override
    {
        ++addCalls;
        if (refuse)
            return false;
        entries.emplace(name, std::make_pair(object, deleter));
        return true;
    }

    std::map<std::string, std::pair<void*, Deleter>> entries;
    int addCalls = 0;
    bool refuse = false;
};

class Dispatcher : public IQueueNotifier
{
public:
    void wake() override { ++wakes; }
    bool isDispatchThread() override { return true; }
    int wakes = 0;
};

class CountingEvent : public IEvent
{
public:
    explicit CountingEvent(int& runs) : runs(runs) {}
    void execute() override { ++runs; }
    int& runs;
};

class EventQueueServiceTest : public ::testing::Test
{
protected:
    void TearDown() override { globalEventQueue().setNotifier(nullptr); }
};

TEST_F(EventQueueServiceTest, RegistersTheQueueOnceUnderItsName)
{
    Dispatcher dispatcher;
    MapRegistry registry;
    registerEventQueueService(registry, &dispatcher);
    EXPECT_EQ(globalEventQueue().getNotifier(), &dispatcher);
    ASSERT_EQ(registry.entries.count(kEventQueueServiceName), 1u);

    registerEventQueueService(registry);
    EXPECT_EQ(registry.addCalls, 1) << "an entry of that name is kept";

    auto* queue = static_cast<Model::IEventQueue*>(registry.entries.begin()->second.first);
    EXPECT_TRUE(queue->isDispatchThread());
    int runs = 0;
    queue->post(new CountingEvent(runs));
    EXPECT_EQ(dispatcher.wakes, 1);
    globalEventQueue().processAll();
    EXPECT_EQ(runs, 1);
}

TEST_F(EventQueueServiceTest, RefusedAdapterIsNotKept)
{
    MapRegistry registry;
    registry.refuse = true;
    registerEventQueueService(registry);
    EXPECT_EQ(registry.addCalls, 1);
    EXPECT_TRUE(registry.entries.empty());
    EXPECT_EQ(globalEventQueue().getNotifier(), nullptr) << "the variant leaves the notifier alone";
}

TEST_F(EventQueueServiceTest, ProvidedAdapterAnswersWithoutADispatcher)
{
    resetEventQueueService(nullptr);
    Model::IEventQueue& queue = eventQueueService();
    EXPECT_EQ(&queue, &eventQueueService());
    EXPECT_FALSE(queue.isDispatchThread());
    Dispatcher dispatcher;
    resetEventQueueService(&dispatcher);
    EXPECT_TRUE(eventQueueService().isDispatchThread());
    resetEventQueueService(nullptr);
}

} // namespace
