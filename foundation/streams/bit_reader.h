#pragma once

// Reads packed header fields bit by bit, most significant bit first.

#include <QtCore/QtGlobal>

struct TBitReader
{
    TBitReader(const void* data, quint32 size, quint32 bitIndex = 0)
        : data(static_cast<const quint8*>(data))
        , bitIndex(bitIndex)
        , size(size)
    {
    }

    // Bit 7 - bitIndex % 8 of byte bitIndex / 8, then one bit further.
    // Bits past the end of the buffer read as 0.
    quint32 readBit();
    // n bits, the first read becoming the most significant; n above 32
    // keeps the last 32 bits read.
    quint32 readBits(quint32 n);

    const quint8* data;
    quint32 bitIndex; // next bit to read, counted from the first byte's top bit
    quint32 size; // bytes in the buffer
};
