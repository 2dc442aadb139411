#include "tests/support/allocation_counter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KZ_COUNT_ALLOCATIONS 0
#else
#define KZ_COUNT_ALLOCATIONS 1
#endif

namespace {

// Constant-initialised thread locals: reading them never allocates. Every
// allocation of the thread is counted; a counter looks at the difference.
thread_local int64_t allocations = 0;
thread_local bool failNext = false;

// False when this allocation is to fail.
bool Count()
{
    ++allocations;
    if (failNext) {
        failNext = false;
        return false;
    }
    return true;
}

} // namespace

#if KZ_COUNT_ALLOCATIONS
// The executable's definitions take the place of the C library's for every
// caller in the process; they count and hand on to the C library's allocator.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

void* malloc(std::size_t size)
{
    return Count() ? __libc_malloc(size) : nullptr;
}

void* calloc(std::size_t count, std::size_t size)
{
    return Count() ? __libc_calloc(count, size) : nullptr;
}

void* realloc(void* block, std::size_t size)
{
    return Count() ? __libc_realloc(block, size) : nullptr;
}

void* memalign(std::size_t alignment, std::size_t size)
{
    return Count() ? __libc_memalign(alignment, size) : nullptr;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return Count() ? __libc_memalign(alignment, size) : nullptr;
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size)
{
    void* result = Count() ? __libc_memalign(alignment, size) : nullptr;
    if (result == nullptr)
        return 12; // ENOMEM
    *block = result;
    return 0;
}
}
#endif

TAllocationCounter::TAllocationCounter()
    : m_start(allocations)
{
}

TAllocationCounter::~TAllocationCounter() = default;

int64_t TAllocationCounter::count() const
{
    return allocations - m_start;
}

void TAllocationCounter::failNextAllocation()
{
    failNext = true;
}

bool TAllocationCounter::available()
{
    return KZ_COUNT_ALLOCATIONS != 0;
}
