#pragma once

#include "base/types.h"

#include <pthread.h>

namespace Halvorn::Base::Thread {

// Codes of the lock error handler.
enum LockError : int32 {
    kLockMisuse = -1,          // release of a lock not held, out of order, in another mode ...
    kLockTableUnavailable = -2, // the per-thread table cannot be kept
    kTooManyLocks = 252,       // more than 16 different locks held by one thread
    kSharedToExclusive = 253,  // exclusive request while holding the lock shared
};

using LockErrorHandler = void (*)(int32 code);

// Installs a handler (null: the default one) and returns the default handler. The
// default handler ends the process.
LockErrorHandler setLockErrorHandler(LockErrorHandler handler);
void raiseLockError(int32 code);

// Reader-writer lock. With the system lock, acquisitions are recursive per thread:
// a thread that holds the lock only counts further shared requests, and further
// exclusive ones when it holds it exclusively; asking for exclusive access while
// holding it shared is an error (253), never an upgrade. A thread holds at most 16
// different locks and releases them in reverse order. The fallback form keeps no
// per-thread records and lets readers overtake a waiting writer.
class ReadWriteLock
{
public:
    explicit ReadWriteLock(bool useSystemLock = true);
    ~ReadWriteLock();

    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    bool isValid() const { return systemLock || fallback; }

    void lockShared();
    void unlockShared();
    void lockExclusive();
    void unlockExclusive();
    // Only with the system lock; the fallback form answers false.
    bool tryLockShared();
    bool tryLockExclusive();

private:
    struct Fallback;

    pthread_rwlock_t* systemLock = nullptr;
    Fallback* fallback = nullptr;
};

} // namespace Halvorn::Base::Thread
