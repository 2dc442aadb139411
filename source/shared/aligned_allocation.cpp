#include "source/shared/aligned_allocation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kHeader = sizeof(void*); // the word below the block holds malloc's address
}

void* AllocateAligned(std::size_t size, std::size_t alignment) noexcept
{
    // The header word needs the room of at least its own size in front.
    if (alignment < kHeader)
        alignment = kHeader;
    if (size > SIZE_MAX - alignment)
        return nullptr;
    void* base = std::malloc(size + alignment);
    if (!base)
        return nullptr;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(base);
    std::uintptr_t result = first + kHeader;
    if (const std::uintptr_t rest = result % alignment)
        result += alignment - rest;
    if (result + size > first + size + alignment)
        result = first + kHeader;
    std::memcpy(reinterpret_cast<void*>(result - kHeader), &base, kHeader);
    return reinterpret_cast<void*>(result);
}

void FreeAligned(void* block) noexcept
{
    if (!block)
        return;
    void* base;
    std::memcpy(&base, static_cast<const char*>(block) - kHeader, kHeader);
    std::free(base);
}
