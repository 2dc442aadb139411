#pragma once

// Allocation that raises "Out of memory" instead of returning null, and the
// memory page values of the system.

#include <cstdint>

// Null for 0 bytes; otherwise malloc, raising on failure.
void* CheckedMalloc(uint32_t size);
// Pointer and 0: frees it and gives null. Pointer and a size: realloc,
// raising on failure (the old block stays valid then). No pointer: as
// CheckedMalloc.
void* CheckedRealloc(void* pointer, uint32_t size);

// Read from the system once; any thread.
uint32_t MemoryPageSize() noexcept;
// The alignment of file offsets of memory mappings.
uint32_t AllocationGranularity() noexcept;
