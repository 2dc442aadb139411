#include "base/semaphore.h"

#include "base/counting_semaphore.h"

#include <chrono>
#include <thread>

namespace Halvorn::Base::Thread {

void createSemaphore(SemaphoreHandle& out, int32 initialCount, const char8* /*name*/)
{
    out = initialCount < 0 ? nullptr : new CountingSemaphore(initialCount);
}

void closeSemaphore(SemaphoreHandle& handle)
{
    delete handle;
    handle = nullptr;
}

bool isValid(const SemaphoreHandle& handle)
{
    return handle != nullptr;
}

bool waitSemaphore(SemaphoreHandle& handle, int32 timeoutMs)
{
    return handle && handle->wait(timeoutMs);
}

void releaseSemaphore(SemaphoreHandle& handle, int32 count)
{
    if (handle)
        handle->release(count);
}

void sleepMs(int32 ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

} // namespace Halvorn::Base::Thread
