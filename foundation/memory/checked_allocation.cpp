#include "foundation/memory/checked_allocation.h"

#include "foundation/memory/allocation_check.h"

#include <cstdlib>
#include <unistd.h>

namespace {

uint32_t SystemPageSize() noexcept
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? uint32_t(size) : 4096u;
}

// Read before main, so that later readers on other threads only read.
[[maybe_unused]] const uint32_t pageSizeAtStart = MemoryPageSize();

} // namespace

void* CheckedMalloc(uint32_t size)
{
    if (size == 0)
        return nullptr;
    void* block = std::malloc(size);
    if (!block)
        RaiseOutOfMemory();
    return block;
}

void* CheckedRealloc(void* pointer, uint32_t size)
{
    if (!pointer)
        return CheckedMalloc(size);
    if (size == 0) {
        std::free(pointer);
        return nullptr;
    }
    void* block = std::realloc(pointer, size);
    if (!block)
        RaiseOutOfMemory();
    return block;
}

uint32_t MemoryPageSize() noexcept
{
    static const uint32_t size = SystemPageSize();
    return size;
}

uint32_t AllocationGranularity() noexcept
{
    // Mappings here start at any page boundary.
    return MemoryPageSize();
}
