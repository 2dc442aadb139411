#pragma once

// The process-wide event queue offered by name ("Model::IEventQueue") to
// components that look services up in a registry.

namespace Halvorn {

class IQueueNotifier;

namespace Model {
class IEventQueue;
}

// What the registration needs of a service registry.
class IServiceRegistry
{
public:
    using Deleter = void (*)(void* object);

    virtual ~IServiceRegistry() = default;
    // The name of the entry registered under that name, or null.
    virtual const char* findServiceName(const char* name) = 0;
    // True when the registry took the object over; it then calls the deleter
    // when it lets the object go.
    virtual bool addService(const char* name, void* object, Deleter deleter) = 0;
};

inline constexpr const char* kEventQueueServiceName = "Model::IEventQueue";

// Makes the dispatcher the queue's notifier, then registers the queue unless
// an entry of that exact name exists.
void registerEventQueueService(IServiceRegistry& registry, IQueueNotifier* dispatcher);
// The same without touching the queue's notifier.
void registerEventQueueService(IServiceRegistry& registry);

// The queue as the one adapter this process hands out itself; made on first use.
Model::IEventQueue& eventQueueService();
// Sets the queue's notifier and deletes that adapter (the next request makes a new one).
void resetEventQueueService(IQueueNotifier* dispatcher);

} // namespace Halvorn
