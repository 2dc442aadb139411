#include "base/rtk/thread_scope_counter.h"

#include <mutex>
#include <unordered_map>

#include <unistd.h>

namespace Halvorn::RTK {

namespace {

struct Counts
{
    std::mutex lock;
    std::unordered_map<uint32_t, int32_t> byThread;
};

Counts& counts()
{
    static Counts* instance = new Counts; // lives until process exit, also for late threads
    return *instance;
}

uint32_t currentThreadId()
{
    return static_cast<uint32_t>(gettid());
}

} // namespace

void ThreadScopeCounter::enter()
{
    Counts& c = counts();
    std::lock_guard guard(c.lock);
    ++c.byThread[currentThreadId()];
}

void ThreadScopeCounter::leave()
{
    Counts& c = counts();
    std::lock_guard guard(c.lock);
    auto it = c.byThread.find(currentThreadId());
    if (it == c.byThread.end())
        return; // unpaired leave: nothing to undo
    if (--it->second == 0)
        c.byThread.erase(it);
}

bool ThreadScopeCounter::isInside()
{
    Counts& c = counts();
    std::lock_guard guard(c.lock);
    auto it = c.byThread.find(currentThreadId());
    return it != c.byThread.end() && it->second != 0;
}

} // namespace Halvorn::RTK
