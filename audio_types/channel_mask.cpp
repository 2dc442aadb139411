#include "audio_types/channel_mask.h"

#include "foundation/containers/object_id.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"

#include <algorithm>
#include <bit>

namespace {

constexpr uint64_t kAllChannels = ~uint64_t(0);
constexpr uint8_t kNoChannelByte = 0;
constexpr uint8_t kAllChannelsByte = 255;
constexpr uint8_t kChannelByteCountShift = 6;
constexpr uint8_t kChannelBytePositionBits = 0x3F;

uint64_t Bit(int32_t position) noexcept
{
    return uint64_t(1) << position;
}

} // namespace

int32_t LowestChannel(uint64_t mask) noexcept
{
    return mask == 0 ? -1 : std::countr_zero(mask);
}

int32_t HighestChannel(uint64_t mask) noexcept
{
    return mask == 0 ? -1 : 63 - std::countl_zero(mask);
}

TChannelRange ChannelRangeOfMask(uint64_t mask) noexcept
{
    if (mask == 0)
        return {};
    return {LowestChannel(mask), HighestChannel(mask)};
}

TInlineArray<int32_t, 2> ChannelEndsOfMask(uint64_t mask)
{
    TInlineArray<int32_t, 2> ends;
    if (mask != 0) {
        ends.append(LowestChannel(mask));
        ends.append(HighestChannel(mask));
    }
    return ends;
}

TChannelList ChannelListOfMask(uint64_t mask)
{
    uint8_t positions[64];
    const int count = SetBitIndexes(mask, positions);
    TChannelList list;
    list.assign(positions, positions + count);
    return list;
}

uint64_t MaskFromChannelRange(TChannelRange range) noexcept
{
    const int32_t first = std::max(range.first, 0);
    const int32_t last = std::min(range.last, 63);
    if (first > last)
        return 0;
    const uint64_t upTo = last == 63 ? kAllChannels : Bit(last + 1) - 1;
    return upTo & ~(Bit(first) - 1);
}

uint64_t MaskFromChannelRange(uint64_t mask, TChannelRange range) noexcept
{
    return mask | MaskFromChannelRange(range);
}

uint64_t LimitChannelMask(uint64_t mask, int32_t count) noexcept
{
    if (PopCount64(mask) <= count)
        return mask;
    uint64_t limited = 0;
    for (int32_t kept = 0; kept < count; ++kept) {
        const uint64_t lowest = mask & (~mask + 1);
        limited |= lowest;
        mask &= ~lowest;
    }
    return limited;
}

void ShiftChannelSelection(uint64_t& mask, int32_t offset, int32_t channelCount) noexcept
{
    if (offset == 0 || channelCount < 1 || channelCount > 64 || mask == 0)
        return;
    const int32_t lowest = LowestChannel(mask);
    const int32_t highest = HighestChannel(mask);
    // A selection that already reaches past the last channel cannot move up.
    const int32_t limited = offset < 0 ? std::max(offset, -lowest) : std::max(0, std::min(offset, channelCount - 1 - highest));
    if (limited == 0)
        return;
    mask = MaskFromChannelRange({lowest + limited, highest + limited});
}

uint8_t ChannelByteOfMask(uint64_t mask) noexcept
{
    if (mask == 0)
        return kNoChannelByte;
    const int32_t channels = std::min(PopCount64(mask), 2);
    return static_cast<uint8_t>((channels << kChannelByteCountShift) + LowestChannel(mask));
}

uint64_t MaskOfChannelByte(uint8_t byte) noexcept
{
    if (byte == kNoChannelByte)
        return 0;
    if (byte == kAllChannelsByte)
        return kAllChannels;
    const int32_t channels = byte >> kChannelByteCountShift;
    const int32_t position = byte & kChannelBytePositionBits;
    if (channels == 0)
        return 0;
    // The writer stores every selection of two or more channels alike; the
    // lowest channel and the next is the pair it most often stands for.
    const uint64_t mask = Bit(position);
    return channels == 1 || position == 63 ? mask : mask | Bit(position + 1);
}

void WriteChannelMask(TArchiveSerializer& archive, TArchiveKey key, uint64_t mask)
{
    archive.writeUInt64(mask, key);
}

bool ReadChannelMask(TArchiveDeserializer& archive, TArchiveKey key, uint64_t& mask)
{
    const bool present = archive.hasKey(key);
    mask = archive.readUInt64(0, key);
    return present;
}
