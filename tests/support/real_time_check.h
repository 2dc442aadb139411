#pragma once

// Checks that code meant for a real-time thread neither allocates nor waits
// for a lock on the calling thread. Allocations are counted as the
// allocation counter counts them. Blocking lock calls are counted by the
// test program's own pthread_mutex_lock, pthread_mutex_timedlock,
// pthread_rwlock_rdlock, pthread_rwlock_wrlock, pthread_cond_wait,
// pthread_cond_timedwait, pthread_cond_clockwait, sem_wait and
// sem_timedwait, which count and hand on to the C library's functions;
// try-locks are allowed and not counted. A lock that never calls these
// cannot be seen: an uncontended QMutex takes its futex fast path without
// them. Not available in sanitizer builds, whose runtime owns these
// functions: tests skip there.

#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>

class TRealTimeCheck
{
public:
    // Counts what the calling thread does from here until the check ends.
    TRealTimeCheck();
    ~TRealTimeCheck();
    TRealTimeCheck(const TRealTimeCheck&) = delete;
    TRealTimeCheck& operator=(const TRealTimeCheck&) = delete;

    int64_t allocations() const { return m_allocations.count(); }
    int64_t blockingLocks() const;
    static bool available();

private:
    TAllocationCounter m_allocations;
    int64_t m_locksAtStart;
};

// Runs the body under a check and fails the test, not fatally and at the
// caller's line, when the body allocated or called a blocking lock. The
// body holds no assertions: a failing one allocates. Without the check
// (sanitizer builds) the body still runs.
template <typename TBody>
void ExpectRealTime(TBody&& body, std::source_location caller = std::source_location::current())
{
    int64_t allocations = 0;
    int64_t locks = 0;
    {
        TRealTimeCheck check;
        body();
        allocations = check.allocations();
        locks = check.blockingLocks();
    }
    if (TRealTimeCheck::available() && (allocations != 0 || locks != 0)) {
        ADD_FAILURE_AT(caller.file_name(), int(caller.line()))
            << "not real-time safe: " << allocations << " allocation(s) and " << locks
            << " blocking lock call(s) on the calling thread";
    }
}
