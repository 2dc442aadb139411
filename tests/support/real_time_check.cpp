#include "tests/support/real_time_check.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KZ_COUNT_LOCKS 0
#else
#define KZ_COUNT_LOCKS 1
#endif

namespace {

// Constant-initialised: reading it never allocates or locks. Every blocking
// lock call of the thread is counted; a check looks at the difference.
thread_local int64_t blockingLockCalls = 0;

} // namespace

#if KZ_COUNT_LOCKS
namespace {

using TMutexLock = int (*)(pthread_mutex_t*);
using TMutexTimedLock = int (*)(pthread_mutex_t*, const timespec*);
using TRwLock = int (*)(pthread_rwlock_t*);
using TCondWait = int (*)(pthread_cond_t*, pthread_mutex_t*);
using TCondTimedWait = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
using TCondClockWait = int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*);
using TSemWait = int (*)(sem_t*);
using TSemTimedWait = int (*)(sem_t*, const timespec*);

// The C library's functions, found once. Libraries that start before this
// file's initialisers may already lock; their first call looks it up.
template <typename F>
struct TRealFunction
{
    const char* name;
    std::atomic<F> function{nullptr};

    F get()
    {
        F f = function.load(std::memory_order_acquire);
        if (f == nullptr) {
            f = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
            if (f == nullptr)
                std::abort(); // no C library below us: nothing sane to hand on to
            function.store(f, std::memory_order_release);
        }
        return f;
    }
};

constinit TRealFunction<TMutexLock> realMutexLock{"pthread_mutex_lock"};
constinit TRealFunction<TMutexTimedLock> realMutexTimedLock{"pthread_mutex_timedlock"};
constinit TRealFunction<TRwLock> realRwLockRead{"pthread_rwlock_rdlock"};
constinit TRealFunction<TRwLock> realRwLockWrite{"pthread_rwlock_wrlock"};
constinit TRealFunction<TCondWait> realCondWait{"pthread_cond_wait"};
constinit TRealFunction<TCondTimedWait> realCondTimedWait{"pthread_cond_timedwait"};
constinit TRealFunction<TCondClockWait> realCondClockWait{"pthread_cond_clockwait"};
constinit TRealFunction<TSemWait> realSemWait{"sem_wait"};
constinit TRealFunction<TSemTimedWait> realSemTimedWait{"sem_timedwait"};

[[maybe_unused]] const bool realFunctionsFound = [] {
    realMutexLock.get();
    realMutexTimedLock.get();
    realRwLockRead.get();
    realRwLockWrite.get();
    realCondWait.get();
    realCondTimedWait.get();
    realCondClockWait.get();
    realSemWait.get();
    realSemTimedWait.get();
    return true;
}();

} // namespace

// The executable's definitions take the place of the C library's for every
// caller in the process, as the allocation counter's do.
extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    ++blockingLockCalls;
    return realMutexLock.get()(mutex);
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* deadline) noexcept
{
    ++blockingLockCalls;
    return realMutexTimedLock.get()(mutex, deadline);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    ++blockingLockCalls;
    return realRwLockRead.get()(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    ++blockingLockCalls;
    return realRwLockWrite.get()(lock);
}

// The waits are cancellation points, so they may throw the unwinding of a
// cancelled thread; they carry no noexcept.
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
{
    ++blockingLockCalls;
    return realCondWait.get()(condition, mutex);
}

int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* deadline)
{
    ++blockingLockCalls;
    return realCondTimedWait.get()(condition, mutex, deadline);
}

int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                           const timespec* deadline)
{
    ++blockingLockCalls;
    return realCondClockWait.get()(condition, mutex, clock, deadline);
}

int sem_wait(sem_t* semaphore)
{
    ++blockingLockCalls;
    return realSemWait.get()(semaphore);
}

int sem_timedwait(sem_t* semaphore, const timespec* deadline)
{
    ++blockingLockCalls;
    return realSemTimedWait.get()(semaphore, deadline);
}
}
#endif

TRealTimeCheck::TRealTimeCheck()
    : m_locksAtStart(blockingLockCalls)
{
}

TRealTimeCheck::~TRealTimeCheck() = default;

int64_t TRealTimeCheck::blockingLocks() const
{
    return blockingLockCalls - m_locksAtStart;
}

bool TRealTimeCheck::available()
{
    return KZ_COUNT_LOCKS != 0 && TAllocationCounter::available();
}
