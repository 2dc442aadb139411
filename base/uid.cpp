#include "base/uid.h"

#include "base/debug_output.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/random.h>

namespace Halvorn {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct FUIDLayout
{
    static_assert(sizeof(FUID) == 24, "table pointer and 16 bytes");
    static_assert(offsetof(FUID, data) == 8);
};
#pragma GCC diagnostic pop

namespace {

int hexDigitValue(char8 c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads at most `count` characters as a hexadecimal number that ends at the first
// character that is not a hexadecimal digit (no digit at all reads as 0).
uint32 readHex(const char8* text, int count)
{
    uint32 value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = (value << 4) | static_cast<uint32>(digit);
    }
    return value;
}

// Fills `bytes` from consecutive character pairs, one byte a pair.
void readBytePairs(const char8* text, char8* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char8>(readHex(text + 2 * i, 2) & 0xFF);
}

void writeHexBytes(char8* out, const char8* bytes, int count)
{
    static const char8 kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<uint8>(bytes[i]);
        out[2 * i] = kDigits[b >> 4];
        out[2 * i + 1] = kDigits[b & 0x0F];
    }
    out[2 * count] = 0;
}

// The id in text byte order: bytes 8 to 15 are the last two groups of the text.
void textBytes(const FUID& uid, char8* raw)
{
    packUidLongs(UidByteOrder::Text, uid.getLong(1), uid.getLong(2), uid.getLong(3), uid.getLong(4), raw);
}

} // namespace

FUID FUID::fromTUID(const TUID bytes)
{
    FUID uid;
    uid.copyFrom(bytes);
    return uid;
}

bool FUID::generate()
{
    uint32 longs[4];
    if (getrandom(longs, sizeof(longs), 0) != static_cast<ssize_t>(sizeof(longs)))
        return false;
    // Version 4 in the third group, the RFC 4122 variant in the fourth.
    longs[1] = (longs[1] & 0xFFFF0FFFu) | 0x00004000u;
    longs[2] = (longs[2] & 0x3FFFFFFFu) | 0x80000000u;
    setLongs(longs[0], longs[1], longs[2], longs[3]);
    return true;
}

void FUID::toPlainString(char8* out) const
{
    char8 raw[16];
    textBytes(*this, raw);
    char8 tail[17];
    writeHexBytes(tail, raw + 8, 8);
    const uint32 l2 = getLong(2);
    std::snprintf(out, 33, "%08X%04X%04X%s", getLong(1), l2 >> 16, l2 & 0xFFFF, tail);
}

bool FUID::fromPlainString(const char8* text)
{
    if (!text || std::strlen(text) != 32)
        return false;
    const uint32 first = readHex(text, 8);
    const uint32 second = readHex(text + 8, 4);
    const uint32 third = readHex(text + 12, 4);
    char8 raw[16] = {};
    readBytePairs(text + 16, raw + 8, 8);
    setLongs(first, (second << 16) | third, unpackUidLong(UidByteOrder::Text, raw, 3),
             unpackUidLong(UidByteOrder::Text, raw, 4));
    return true;
}

void FUID::toBracedString(char8* out) const
{
    char8 raw[16];
    textBytes(*this, raw);
    char8 clockSeq[5];
    char8 node[13];
    writeHexBytes(clockSeq, raw + 8, 2);
    writeHexBytes(node, raw + 10, 6);
    const uint32 l2 = getLong(2);
    std::snprintf(out, 39, "{%08X-%04X-%04X-%s-%s}", getLong(1), l2 >> 16, l2 & 0xFFFF, clockSeq, node);
}

bool FUID::fromBracedString(const char8* text)
{
    if (!text || std::strlen(text) != 38)
        return false;
    const uint32 first = readHex(text + 1, 8);
    const uint32 second = readHex(text + 10, 4);
    const uint32 third = readHex(text + 15, 4);
    char8 raw[16] = {};
    readBytePairs(text + 20, raw + 8, 2);
    readBytePairs(text + 25, raw + 10, 6);
    setLongs(first, (second << 16) | third, unpackUidLong(UidByteOrder::Text, raw, 3),
             unpackUidLong(UidByteOrder::Text, raw, 4));
    return true;
}

void FUID::print(int32 style, char8* buffer, int32 size) const
{
    const char8* format = nullptr;
    switch (style) {
    case 0:
        format = "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    case 1:
        format = "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    case 2:
        format = "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    default:
        format = "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)";
        break;
    }
    if (!buffer || size <= 0) {
        char8 local[128];
        std::snprintf(local, sizeof(local), format, getLong(1), getLong(2), getLong(3), getLong(4));
        std::strncat(local, "\n", sizeof(local) - std::strlen(local) - 1);
        debugOutput(local);
        return;
    }
    std::snprintf(buffer, static_cast<size_t>(size), format, getLong(1), getLong(2), getLong(3), getLong(4));
}

bool uidEquals(const TUID a, const FUID& b)
{
    return std::memcmp(a, b.bytes(), 16) == 0;
}

} // namespace Halvorn
