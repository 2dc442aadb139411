#include "foundation/streams/bit_reader.h"

quint32 TBitReader::readBit()
{
    const quint32 byte = bitIndex / 8;
    const quint32 bit = byte < size ? (data[byte] >> (7 - bitIndex % 8)) & 1u : 0u;
    ++bitIndex;
    return bit;
}

quint32 TBitReader::readBits(quint32 n)
{
    if (n > 32) {
        // The leading bits would be shifted out anyway.
        bitIndex += n - 32;
        n = 32;
    }
    quint32 value = 0;
    for (quint32 i = 0; i < n; ++i)
        value = (value << 1) | readBit();
    return value;
}
