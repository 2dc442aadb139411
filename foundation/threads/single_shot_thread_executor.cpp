#include "foundation/threads/single_shot_thread_executor.h"

#include "foundation/threads/thread_pool.h"

#include <atomic>

namespace {

std::atomic<TSingleShotThreadExecutor*> g_defaultExecutor{nullptr};

} // namespace

TSingleShotThreadExecutor::TSingleShotThreadExecutor(const QByteArray& name)
    : m_name(name)
{
}

TThreadPriority TSingleShotThreadExecutor::priorityForClass(uint8_t priorityClass)
{
    switch (priorityClass) {
    case kHighTaskPriority:
        return 4;
    case kLowTaskPriority:
        return 2;
    default:
        return kNormalThreadPriority;
    }
}

void TSingleShotThreadExecutor::execute(ATask* task, uint8_t priorityClass)
{
    if (!task)
        return;
    auto* pool = new TThreadPool(nullptr, priorityForClass(priorityClass), m_name);
    pool->runOnDemand(task, true);
}

void TSingleShotThreadExecutor::executeAll(std::span<ATask* const> tasks, uint8_t priorityClass)
{
    for (ATask* task : tasks)
        execute(task, priorityClass);
}

void CreateDefaultExecutor()
{
    if (g_defaultExecutor.load(std::memory_order_acquire))
        return;
    g_defaultExecutor.store(new TSingleShotThreadExecutor("DefaultNewThreadExecutor"), std::memory_order_release);
}

void DestroyDefaultExecutor()
{
    delete g_defaultExecutor.exchange(nullptr, std::memory_order_acq_rel);
}

TSingleShotThreadExecutor* DefaultNewThreadExecutor()
{
    return g_defaultExecutor.load(std::memory_order_acquire);
}
