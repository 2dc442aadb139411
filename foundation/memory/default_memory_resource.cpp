#include "foundation/memory/default_memory_resource.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// malloc already aligns to this much.
constexpr std::size_t kNaturalAlignment = 8;

} // namespace

void* TDefMemoryResource::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (alignment <= kNaturalAlignment) {
        void* block = std::malloc(bytes == 0 ? 1 : bytes);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    if (bytes > SIZE_MAX - alignment)
        throw std::bad_alloc();
    void* allocation = std::malloc(bytes + alignment);
    if (!allocation)
        throw std::bad_alloc();
    // The first multiple of the alignment after the 8 bytes that keep the
    // allocation's address. malloc's result is a multiple of 8, so the gap
    // is at most the alignment and the bytes still fit.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(allocation);
    const std::uintptr_t aligned = (start + kNaturalAlignment + alignment - 1) & ~std::uintptr_t(alignment - 1);
    void* result = reinterpret_cast<void*>(aligned);
    static_cast<void**>(result)[-1] = allocation;
    return result;
}

void TDefMemoryResource::do_deallocate(void* pointer, std::size_t, std::size_t alignment)
{
    if (!pointer)
        return;
    if (alignment <= kNaturalAlignment)
        std::free(pointer);
    else
        std::free(static_cast<void**>(pointer)[-1]);
}

bool TDefMemoryResource::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    return this == &other;
}

TDefMemoryResource* DefaultMemoryResource()
{
    static TDefMemoryResource instance;
    return &instance;
}
