#pragma once

#include "base/types.h"

#include <condition_variable>
#include <mutex>

namespace Halvorn {

// Counting semaphore with the limits of the system semaphores the component base
// was written for: counts from 0 to 0x7FFFFFFF, timed waits in milliseconds.
class CountingSemaphore
{
public:
    static constexpr int32 kMaximumCount = 0x7FFFFFFF;

    explicit CountingSemaphore(int32 initialCount) : count(initialCount) {}

    // A negative timeout waits without limit; true when a count was taken.
    bool wait(int32 timeoutMs);
    // False (and nothing released) when the count would pass the maximum.
    bool release(int32 releaseCount);

private:
    std::mutex mutex;
    std::condition_variable available;
    int64 count;
};

} // namespace Halvorn
