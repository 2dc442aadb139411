#pragma once

// Channel masks: bit i of an unsigned 64-bit mask stands for channel
// position i of a stream; positions of 64 or more cannot be expressed.
// The small operations every user of such masks shares.

#include "source/shared/inline_array.h"

#include <cstdint>

class TArchiveDeserializer;
class TArchiveSerializer;
struct TArchiveKey;

// Inclusive; {0, -1} stands for no channel.
struct TChannelRange
{
    int32_t first = 0;
    int32_t last = -1;

    bool isEmpty() const noexcept { return last < first; }
    friend bool operator==(const TChannelRange&, const TChannelRange&) = default;
};

// Channel positions in ascending order; 64 fit inside the object.
using TChannelList = TInlineArray<uint8_t, 64>;

// -1 for an empty mask.
int32_t LowestChannel(uint64_t mask) noexcept;
int32_t HighestChannel(uint64_t mask) noexcept;
// {lowest, highest}, or {0, -1} for an empty mask.
TChannelRange ChannelRangeOfMask(uint64_t mask) noexcept;
// [lowest, highest] (one position twice for a single channel); empty for an empty mask.
TInlineArray<int32_t, 2> ChannelEndsOfMask(uint64_t mask);
TChannelList ChannelListOfMask(uint64_t mask);

// The bits first to last (positions outside 0 to 63 left out); nothing
// when first > last. The second form ORs them into a mask.
uint64_t MaskFromChannelRange(TChannelRange range) noexcept;
uint64_t MaskFromChannelRange(uint64_t mask, TChannelRange range) noexcept;

// The mask when it has at most count bits set, else its count lowest set bits.
uint64_t LimitChannelMask(uint64_t mask, int32_t count) noexcept;

// Moves a selection by offset channels within channelCount channels (1 to
// 64), stopping at the first and the last channel. The result is the
// contiguous range from the moved lowest to the moved highest position:
// gaps inside the selection are filled. Nothing changes for an offset of 0,
// an empty mask, a count outside 1 to 64 or an offset limited to 0.
void ShiftChannelSelection(uint64_t& mask, int32_t offset, int32_t channelCount) noexcept;

// The one-byte form of the marker chunks: 0 no channel, 255 all channels,
// otherwise bits 6-7 hold min(channels, 2) and the low six bits the lowest
// channel. Read back, a byte for two or more channels stands for the lowest
// channel and the next.
uint8_t ChannelByteOfMask(uint64_t mask) noexcept;
uint64_t MaskOfChannelByte(uint8_t byte) noexcept;

// The mask as an unsigned 64-bit value under the key.
void WriteChannelMask(TArchiveSerializer& archive, TArchiveKey key, uint64_t mask);
// The mask under the key, 0 when it is absent; whether it was there.
bool ReadChannelMask(TArchiveDeserializer& archive, TArchiveKey key, uint64_t& mask);
