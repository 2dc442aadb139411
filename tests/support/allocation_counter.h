#pragma once

// Counts the C allocator calls (malloc, calloc, realloc and the aligned
// forms; operator new goes through them) made on the calling thread while
// a counter lives, and can make the next allocation fail. Counters may
// nest. Not available in sanitizer builds, whose runtime owns the
// allocator.

#include <cstdint>

class TAllocationCounter
{
public:
    TAllocationCounter();
    ~TAllocationCounter();
    TAllocationCounter(const TAllocationCounter&) = delete;
    TAllocationCounter& operator=(const TAllocationCounter&) = delete;

    int64_t count() const;
    static bool available();
    // The next allocation on the calling thread fails (returns null).
    static void failNextAllocation();

private:
    int64_t m_start;
};
