#include "foundation/threads/thread_context.h"

#include "foundation/threads/thread.h"

#include <QtCore/QThread>
#include <QtCore/QThreadStorage>

#include <atomic>

namespace {

// The one owner of the contexts. It is never destroyed: threads that end
// during exit still delete their contexts through it, and code that runs in
// other static destructors may still ask for one.
class TThreadContextRegistry
{
public:
    TThreadContextRegistry()
        : mainThreadId(CurrentNativeThreadId())
        , mainContext(true)
        , mainQThread(QThread::currentThread())
    {
    }

    const uint64_t mainThreadId;
    TThreadContext mainContext;
    QThreadStorage<TThreadContext*> otherContexts;
    TThread* mainThread = nullptr;
    QThread* const mainQThread;
};

std::atomic<TThreadContextRegistry*> registryPointer{nullptr};

TThreadContextRegistry& CreateRegistry()
{
    static TThreadContextRegistry* const registry = [] {
        auto* created = new TThreadContextRegistry;
        // Published before the main TThread adopts the thread, because its
        // start step asks for the main context.
        registryPointer.store(created, std::memory_order_release);
        created->mainThread = new TThread(QByteArrayLiteral("MainThread"));
        created->mainThread->adoptMainThread();
        return created;
    }();
    return *registry;
}

TThreadContextRegistry& ThreadContextRegistry()
{
    if (TThreadContextRegistry* registry = registryPointer.load(std::memory_order_acquire))
        return *registry;
    return CreateRegistry();
}

// Made before main, on the thread that runs static initialisation.
[[maybe_unused]] const bool registryMadeBeforeMain = (ThreadContextRegistry(), true);

} // namespace

TThreadContext::TThreadContext(bool isMainThread)
    : threadId(CurrentNativeThreadId())
    , isMainThread(isMainThread)
{
    RegisterThreadName(threadId, QByteArrayLiteral("Unknown Thread"));
}

TThreadContext::~TThreadContext()
{
    if (!isMainThread)
        UnregisterThreadName(threadId);
}

TThreadContext& CurrentThreadContext()
{
    TThreadContextRegistry& registry = ThreadContextRegistry();
    if (CurrentNativeThreadId() == registry.mainThreadId)
        return registry.mainContext;
    TThreadContext*& slot = registry.otherContexts.localData();
    if (!slot)
        slot = new TThreadContext(false);
    return *slot;
}

bool IsMainThread() noexcept
{
    static const uint64_t mainThreadId = ThreadContextRegistry().mainThreadId;
    return CurrentNativeThreadId() == mainThreadId;
}

TThread* MainThreadObject()
{
    return ThreadContextRegistry().mainThread;
}

QThread* MainQThread()
{
    return ThreadContextRegistry().mainQThread;
}
