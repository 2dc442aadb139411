#include "foundation/files/file_open_flags.h"

#include <cstdio>

namespace {

// The input bit of each bit of bytes 1 and 2, lowest first.
constexpr uint32_t kByte1Bits[8] = {0x200, 0x400, 0x2000, 0x8000, 0x10000, 0x20000, 0x40000, 0x100000};
constexpr uint32_t kByte2Bits[5] = {0x200000, 0x2000000, 0x4000000, 0x10000000, 0x20000000};

template <size_t N>
uint8_t PackBits(uint32_t flags, const uint32_t (&bits)[N])
{
    uint8_t packed = 0;
    for (size_t i = 0; i < N; ++i) {
        if (flags & bits[i])
            packed |= uint8_t(1u << i);
    }
    return packed;
}

bool Has(const TPackedFileOpenFlags& packed, int byte, int bit)
{
    return (packed[byte] >> bit) & 1;
}

} // namespace

TPackedFileOpenFlags PackFileOpenFlags(uint32_t flags)
{
    return {uint8_t((flags >> 1) & 0xFF), PackBits(flags, kByte1Bits), PackBits(flags, kByte2Bits)};
}

uint32_t DesiredAccess(const TPackedFileOpenFlags& packed)
{
    if (Has(packed, 0, 2))
        return kGenericRead | kGenericWrite;
    uint32_t access = 0;
    if (Has(packed, 0, 0))
        access |= kGenericRead;
    if (Has(packed, 0, 1))
        access |= kGenericWrite;
    return access;
}

uint32_t ShareMode(const TPackedFileOpenFlags& packed)
{
    return Has(packed, 0, 3) ? uint32_t(kShareWrite) : uint32_t(kShareRead | kShareWrite);
}

uint32_t CreationDisposition(const TPackedFileOpenFlags& packed)
{
    const bool createNew = Has(packed, 0, 4);
    const bool createAlways = Has(packed, 0, 5);
    if (Has(packed, 0, 6) || (createNew && createAlways))
        return kOpenExisting;
    if (createNew)
        return kCreateNew;
    if (createAlways)
        return kCreateAlways;
    return 0;
}

uint32_t FlagsAndAttributes(const TPackedFileOpenFlags& packed)
{
    uint32_t result = 0;
    if (Has(packed, 1, 0))
        result |= kFlagDeleteOnClose;
    if (Has(packed, 2, 1))
        result |= kAttributeTemporary;
    if (Has(packed, 2, 2))
        result |= kAttributeHidden;
    if (Has(packed, 2, 3))
        result |= kFlagRandomAccess;
    if (Has(packed, 2, 4))
        result |= kFlagSequentialScan;
    return result;
}

int SeekOrigin(int origin)
{
    switch (origin) {
    case 0:
        return SEEK_SET;
    case 1:
        return SEEK_CUR;
    default:
        return SEEK_END;
    }
}
