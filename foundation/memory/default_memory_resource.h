#pragma once

// TDefMemoryResource: the process-wide default memory resource on malloc and
// free, with support for alignments above 8. The chunk arenas of the file
// layer and the monotonic allocator take their chunks from it.

#include <cstddef>
#include <memory_resource>

class TDefMemoryResource : public std::pmr::memory_resource
{
protected:
    // Alignments above 8 over-allocate and keep the allocation's address in
    // the 8 bytes below the result. Throws std::bad_alloc on failure.
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    // Must be given the alignment used to allocate.
    void do_deallocate(void* pointer, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;
};

// The one instance: made on first use (thread-safe), destroyed at exit.
TDefMemoryResource* DefaultMemoryResource();
