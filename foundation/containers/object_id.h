#pragma once

// Process-wide identifiers and the bit routines of channel masks and
// speaker layouts. Everything here is lock-free and may run on any thread.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// Ids that order objects by creation time and stay unique across runs:
// the first is the milliseconds since 2000-01-01T00:00:00 UTC times 100000,
// then each call adds one. Persistent objects keep them in their files.
int64_t GenerateObjectId();
// Ids unique within one run only; the first is 2^32, so they never collide
// with 32-bit numbers.
int64_t NewUniqueId();
// The object id of the local time 2018-01-01T12:00:00, a fixed id.
int64_t ReferenceObjectId();

// A new object id as 16 lower-case hex digits of its bytes in memory order,
// least significant byte first.
QByteArray ObjectIdHex();
QString ObjectIdHexString();
// The same text for a given id.
QByteArray ObjectIdHex(int64_t id);

int PopCount64(uint64_t value);
// 0 for 0, else the index of the highest set bit plus one.
int BitLength(uint32_t value);
// Index (0 to 63) of set bit number n, counted from 0 from the least
// significant bit; -1 when the mask has n or fewer set bits.
int32_t NthSetBitIndex(uint64_t mask, int32_t n);
// Writes the indexes of the set bits in rising order to the start of out,
// fills the rest of the 64 bytes with 0xFF, returns the count.
int SetBitIndexes(uint64_t mask, uint8_t out[64]);
