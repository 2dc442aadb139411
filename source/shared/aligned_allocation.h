#pragma once

// Aligned blocks on malloc: the word just below the returned address holds
// the address malloc gave, which is what free needs.

#include <cstddef>

// size bytes at a multiple of alignment, or null when malloc fails or the
// size does not fit. Alignments below 8 give 8-byte alignment.
void* AllocateAligned(std::size_t size, std::size_t alignment) noexcept;
// Releases a block of AllocateAligned; null does nothing.
void FreeAligned(void* block) noexcept;
