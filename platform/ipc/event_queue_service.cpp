#include "platform/ipc/event_queue_service.h"

#include "base/event_queue.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace Halvorn {

namespace {

void deleteAdapter(void* object)
{
    delete static_cast<Model::IEventQueue*>(object);
}

std::mutex gProviderMutex;
std::unique_ptr<Model::IEventQueue> gProvidedAdapter;

} // namespace

void registerEventQueueService(IServiceRegistry& registry, IQueueNotifier* dispatcher)
{
    globalEventQueue().setNotifier(dispatcher);
    registerEventQueueService(registry);
}

void registerEventQueueService(IServiceRegistry& registry)
{
    const char* found = registry.findServiceName(kEventQueueServiceName);
    if (found && std::strcmp(found, kEventQueueServiceName) == 0)
        return;
    auto* adapter = static_cast<Model::IEventQueue*>(new EventQueueChannel);
    if (!registry.addService(kEventQueueServiceName, adapter, &deleteAdapter))
        delete adapter;
}

Model::IEventQueue& eventQueueService()
{
    std::lock_guard lock(gProviderMutex);
    if (!gProvidedAdapter)
        gProvidedAdapter = std::make_unique<EventQueueChannel>();
    return *gProvidedAdapter;
}

void resetEventQueueService(IQueueNotifier* dispatcher)
{
    globalEventQueue().setNotifier(dispatcher);
    std::lock_guard lock(gProviderMutex);
    gProvidedAdapter.reset();
}

} // namespace Halvorn
