#pragma once

#include "base/component_abi.h"
#include "base/types.h"

namespace Halvorn {

// Stores the longs l1..l4 into 16 bytes in the given order.
constexpr void packUidLongs(UidByteOrder order, uint32 l1, uint32 l2, uint32 l3, uint32 l4, char8* bytes)
{
    auto put = [bytes](int at, uint32 value, bool bigEndian) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            bytes[at + i] = static_cast<char8>((value >> shift) & 0xFF);
        }
    };
    if (order == UidByteOrder::Guid) {
        put(0, l1, false);
        bytes[4] = static_cast<char8>((l2 >> 16) & 0xFF);
        bytes[5] = static_cast<char8>((l2 >> 24) & 0xFF);
        bytes[6] = static_cast<char8>(l2 & 0xFF);
        bytes[7] = static_cast<char8>((l2 >> 8) & 0xFF);
    } else {
        put(0, l1, true);
        put(4, l2, true);
    }
    put(8, l3, true);
    put(12, l4, true);
}

// Reads long `index` (1 to 4) back from 16 bytes in the given order; 0 for another index.
constexpr uint32 unpackUidLong(UidByteOrder order, const char8* bytes, int index)
{
    auto byte = [bytes](int at) { return static_cast<uint32>(static_cast<uint8>(bytes[at])); };
    auto bigEndian = [&byte](int at) {
        return (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
    };
    switch (index) {
    case 1:
        if (order == UidByteOrder::Guid)
            return byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
        return bigEndian(0);
    case 2:
        if (order == UidByteOrder::Guid)
            return ((byte(4) | (byte(5) << 8)) << 16) | byte(6) | (byte(7) << 8);
        return bigEndian(4);
    case 3:
        return bigEndian(8);
    case 4:
        return bigEndian(12);
    default:
        return 0;
    }
}

// 128-bit identifier of interfaces and classes.
class FUID
{
public:
    constexpr FUID() : data {} {}
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : data {} { setLongs(l1, l2, l3, l4); }
    constexpr FUID(const FUID& other) : data {} { copyFrom(other.data); }
    constexpr FUID& operator=(const FUID& other)
    {
        copyFrom(other.data);
        return *this;
    }
    constexpr virtual ~FUID() {}

    // An id as it arrives through an interface (16 bytes in the active byte order).
    static FUID fromTUID(const TUID bytes);

    constexpr void setLongs(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
    {
        packUidLongs(kUidByteOrder, l1, l2, l3, l4, data);
    }
    constexpr void getLongs(uint32& l1, uint32& l2, uint32& l3, uint32& l4) const
    {
        l1 = getLong(1);
        l2 = getLong(2);
        l3 = getLong(3);
        l4 = getLong(4);
    }
    constexpr uint32 getLong(int32 index) const { return unpackUidLong(kUidByteOrder, data, index); }

    constexpr bool isValid() const
    {
        for (char8 b : data)
            if (b != 0)
                return true;
        return false;
    }

    // Fills the id with a new random (version 4) identifier; false leaves it unchanged.
    bool generate();

    // 32 upper-case hexadecimal digits and a terminating zero (33 bytes).
    void toPlainString(char8* out) const;
    bool fromPlainString(const char8* text);
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} and a terminating zero (39 bytes).
    void toBracedString(char8* out) const;
    bool fromBracedString(const char8* text);

    // Source-code form chosen by style (0 INLINE_UID, 1 DECLARE_UID, 2 FUID, other
    // DECLARE_CLASS_IID), cut to size - 1 characters. A null buffer or a size of 0
    // sends the text to the debug output instead.
    void print(int32 style, char8* buffer, int32 size) const;
    void print(char8* buffer, int32 style) const { print(style, buffer, 62); }

    const char8* toTUID() const { return data; }
    const char8* bytes() const { return data; }

    constexpr bool operator==(const FUID& other) const
    {
        for (int i = 0; i < 16; ++i)
            if (data[i] != other.data[i])
                return false;
        return true;
    }

private:
    constexpr void copyFrom(const char8* source)
    {
        for (int i = 0; i < 16; ++i)
            data[i] = source[i];
    }

    char8 data[16];

    friend struct FUIDLayout;
};

// Equality of an id received through an interface with a known id.
bool uidEquals(const TUID a, const FUID& b);

} // namespace Halvorn
