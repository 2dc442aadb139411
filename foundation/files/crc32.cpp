#include "foundation/files/crc32.h"

#include <array>
#include <cstring>

namespace {

// Slicing by eight: table k holds the CRC of a byte followed by k zero bytes,
// so eight input bytes cost eight look-ups and no data-dependent shifts.
using TTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr TTables MakeTables()
{
    TTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr TTables kTables = MakeTables();

uint32_t LoadLittleEndian(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void Crc32Update(uint32_t* state, const void* data, int64_t size)
{
    if (!data || size <= 0)
        return;
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t c = *state;
    while (size >= 8) {
        const uint32_t lo = LoadLittleEndian(p) ^ c;
        const uint32_t hi = LoadLittleEndian(p + 4);
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF]
            ^ kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF]
            ^ kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
        p += 8;
        size -= 8;
    }
    while (size-- > 0)
        c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xFF];
    *state = c;
}

uint32_t Crc32(const void* data, int64_t size)
{
    uint32_t state = Crc32Begin();
    Crc32Update(&state, data, size);
    return Crc32End(state);
}
