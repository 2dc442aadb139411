#include "base/counting_semaphore.h"

#include <chrono>

namespace Halvorn {

bool CountingSemaphore::wait(int32 timeoutMs)
{
    std::unique_lock<std::mutex> guard(mutex);
    if (timeoutMs < 0)
        available.wait(guard, [this] { return count > 0; });
    else if (!available.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return count > 0; }))
        return false;
    --count;
    return true;
}

bool CountingSemaphore::release(int32 releaseCount)
{
    if (releaseCount <= 0)
        return false;
    // Notified under the mutex: a waiter may destroy the semaphore as soon as it
    // has its count, and that must not happen while the notification runs.
    std::lock_guard<std::mutex> guard(mutex);
    if (count + releaseCount > kMaximumCount)
        return false;
    count += releaseCount;
    if (releaseCount == 1)
        available.notify_one();
    else
        available.notify_all();
    return true;
}

} // namespace Halvorn
