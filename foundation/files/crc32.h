#pragma once

// CRC-32 of zlib and PNG (reflected polynomial 0xEDB88320, initial value all
// ones, result complemented). Stored in tagged archives, plug-in state and
// CD import checks, so the values must never change.

#include <cstdint>

uint32_t Crc32(const void* data, int64_t size);

// Incremental form: Crc32End(Crc32Update(Crc32Begin(), ...)) equals Crc32 of
// the pieces joined.
inline constexpr uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}
void Crc32Update(uint32_t* state, const void* data, int64_t size);
inline constexpr uint32_t Crc32End(uint32_t state)
{
    return ~state;
}
