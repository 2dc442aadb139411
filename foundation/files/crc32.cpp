#include "foundation/files/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>

// zlib's CRC is the same function; it keeps its running value complemented,
// where our state is the raw register, hence the complements around the call.
void Crc32Update(uint32_t* state, const void* data, int64_t size)
{
    if (!data || size <= 0)
        return;
    const auto* bytes = static_cast<const Bytef*>(data);
    uLong crc = ~*state;
    // z_size_t is narrower than int64_t on 32-bit builds.
    constexpr int64_t kLargestPiece = int64_t(std::min<uint64_t>(z_size_t(-1), uint64_t(INT64_MAX)));
    while (size > 0) {
        const int64_t piece = std::min(size, kLargestPiece);
        crc = crc32_z(crc, bytes, z_size_t(piece));
        bytes += piece;
        size -= piece;
    }
    *state = ~uint32_t(crc);
}

uint32_t Crc32(const void* data, int64_t size)
{
    uint32_t state = Crc32Begin();
    Crc32Update(&state, data, size);
    return Crc32End(state);
}
