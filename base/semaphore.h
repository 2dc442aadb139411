#pragma once

#include "base/types.h"

namespace Halvorn {
class CountingSemaphore;
}

// Semaphores as bare handles, and a plain sleep, for worker threads.
namespace Halvorn::Base::Thread {

using SemaphoreHandle = CountingSemaphore*;

// Maximum count 0x7FFFFFFF. The name is accepted and not used: semaphores have no
// system name. The handle stays null when the semaphore cannot be made.
void createSemaphore(SemaphoreHandle& out, int32 initialCount, const char8* name);
void closeSemaphore(SemaphoreHandle& handle);
bool isValid(const SemaphoreHandle& handle);
// A negative timeout waits without limit; true when signalled.
bool waitSemaphore(SemaphoreHandle& handle, int32 timeoutMs);
void releaseSemaphore(SemaphoreHandle& handle, int32 count);
void sleepMs(int32 ms);

} // namespace Halvorn::Base::Thread
