#include "audio_types/channel_mask.h"

#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_key.h"
#include "foundation/archives/archive_serializer.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t kAllChannels = ~uint64_t(0);

TEST(ChannelMaskTest, LowestHighestAndRanges)
{
    const struct
    {
        uint64_t mask;
        int32_t lowest;
        int32_t highest;
    } cases[] = {
        {0, -1, -1},
        {0b1, 0, 0},
        {0b1010, 1, 3},
        {uint64_t(1) << 63, 63, 63},
        {kAllChannels, 0, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(LowestChannel(c.mask), c.lowest);
        EXPECT_EQ(HighestChannel(c.mask), c.highest);
        const TChannelRange range = ChannelRangeOfMask(c.mask);
        const TInlineArray<int32_t, 2> ends = ChannelEndsOfMask(c.mask);
        if (c.mask == 0) {
            EXPECT_EQ(range, (TChannelRange{0, -1}));
            EXPECT_TRUE(range.isEmpty());
            EXPECT_EQ(ends.size(), 0);
        } else {
            EXPECT_EQ(range, (TChannelRange{c.lowest, c.highest}));
            ASSERT_EQ(ends.size(), 2);
            EXPECT_EQ(ends[0], c.lowest);
            EXPECT_EQ(ends[1], c.highest);
        }
    }
}

TEST(ChannelMaskTest, ChannelListsAscend)
{
    const TChannelList list = ChannelListOfMask(0b100101 | (uint64_t(1) << 40));
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{0, 2, 5, 40}));
    EXPECT_EQ(ChannelListOfMask(0).size(), 0);
    const TChannelList all = ChannelListOfMask(kAllChannels);
    EXPECT_EQ(all.size(), 64);
    EXPECT_EQ(all.capacity(), 64); // inside the object
    EXPECT_EQ(all[63], 63);
}

TEST(ChannelMaskTest, MasksFromRanges)
{
    const struct
    {
        TChannelRange range;
        uint64_t mask;
    } cases[] = {
        {{0, -1}, 0},
        {{2, 1}, 0},
        {{0, 0}, 0b1},
        {{1, 3}, 0b1110},
        {{60, 70}, 0xFull << 60},
        {{0, 63}, kAllChannels},
        {{64, 70}, 0},
        {{-2, 1}, 0b11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskFromChannelRange(c.range), c.mask) << c.range.first << ".." << c.range.last;
        EXPECT_EQ(MaskFromChannelRange(uint64_t(1) << 50, c.range), c.mask | (uint64_t(1) << 50));
    }
}

TEST(ChannelMaskTest, LimitKeepsTheLowestChannels)
{
    const struct
    {
        uint64_t mask;
        int32_t count;
        uint64_t limited;
    } cases[] = {
        {0b1011, 2, 0b0011},
        {0b1011, 3, 0b1011},
        {0b1011, 8, 0b1011},
        {0b1011, 0, 0},
        {0, 2, 0},
        {kAllChannels, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LimitChannelMask(c.mask, c.count), c.limited) << c.mask << " " << c.count;
}

TEST(ChannelMaskTest, ShiftingASelection)
{
    const struct
    {
        uint64_t mask;
        int32_t offset;
        int32_t count;
        uint64_t shifted;
    } cases[] = {
        {0b0101, +1, 4, 0b1110}, // gap filled, moved up
        {0b0101, +5, 8, 0b11100000}, // limited to 5: positions 5 to 7
        {0b0001, +9, 8, 0b10000000}, // limited to 7
        {0b0101, -1, 8, 0b0101}, // channel 0 selected: no room
        {0b0110, -1, 8, 0b0011},
        {0b1100, -5, 8, 0b0011}, // limited to -2
        {0b0110, 0, 8, 0b0110},
        {0, 1, 8, 0},
        {0b0001, 1, 0, 0b0001},
        {0b0001, 1, 65, 0b0001},
        {0b1000, 1, 4, 0b1000}, // already at the last channel
        {uint64_t(1) << 10, +1, 4, uint64_t(1) << 10}, // beyond the count: never moves down instead
        {uint64_t(1) << 62, +3, 64, uint64_t(1) << 63},
    };
    for (const auto& c : cases) {
        uint64_t mask = c.mask;
        ShiftChannelSelection(mask, c.offset, c.count);
        EXPECT_EQ(mask, c.shifted) << c.mask << " by " << c.offset << " of " << c.count;
    }
}

TEST(ChannelMaskTest, ChannelBytes)
{
    const struct
    {
        uint64_t mask;
        int byte;
    } written[] = {
        {0, 0},
        {0b1, 0x40},
        {0b100, 0x42},
        {0b1100, 0x82},
        {0b1011, 0x80},
        {uint64_t(1) << 40, 0x40 + 40},
        {uint64_t(3) << 62, 0x80 + 62},
    };
    for (const auto& c : written)
        EXPECT_EQ(ChannelByteOfMask(c.mask), c.byte) << c.mask;

    const struct
    {
        int byte;
        uint64_t mask;
    } read[] = {
        {0, 0},
        {255, kAllChannels},
        {0x42, 0b100},
        {0x40, 0b1},
        {0x40 + 40, uint64_t(1) << 40}, // positions above 31 come back whole
        {0x82, 0b1100},
        {0x80, 0b11},
        {0xC1, 0b110},
        {0x80 + 63, uint64_t(1) << 63},
        {0x05, 0},
    };
    for (const auto& c : read)
        EXPECT_EQ(MaskOfChannelByte(static_cast<uint8_t>(c.byte)), c.mask) << c.byte;
}

TEST(ChannelMaskTest, SingleChannelsAndPairsSurviveTheByte)
{
    for (int position = 0; position < 64; ++position) {
        const uint64_t single = uint64_t(1) << position;
        EXPECT_EQ(MaskOfChannelByte(ChannelByteOfMask(single)), single) << position;
        if (position < 63) {
            const uint64_t pair = uint64_t(3) << position;
            EXPECT_EQ(MaskOfChannelByte(ChannelByteOfMask(pair)), pair) << position;
        }
    }
}

TEST(ChannelMaskTest, MasksRoundTripThroughBothArchiveForms)
{
    const uint64_t masks[] = {0, 0b101, uint64_t(1) << 63, kAllChannels};
    for (int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "Masks");
        for (int i = 0; i < 4; ++i)
            WriteChannelMask(writer, TArchiveKey("msk", i + 1), masks[i]);
        const QByteArray data = writer.data();

        TArchiveDeserializer reader(mode, data, false, true);
        for (int i = 0; i < 4; ++i) {
            uint64_t mask = 12345;
            EXPECT_TRUE(ReadChannelMask(reader, TArchiveKey("msk", i + 1), mask)) << mode << " " << i;
            EXPECT_EQ(mask, masks[i]) << mode << " " << i;
        }
        uint64_t absent = 7;
        EXPECT_FALSE(ReadChannelMask(reader, "none", absent));
        EXPECT_EQ(absent, 0u);
    }
}

TEST(ChannelMaskTest, DamagedArchiveReadsAsNoMask)
{
    TLogCapture quiet;
    TArchiveSerializer writer(0, "Masks");
    WriteChannelMask(writer, "msk", 0xF0);
    const QByteArray data = writer.data();
    for (qsizetype n = 0; n < data.size(); ++n) {
        TArchiveDeserializer reader(0, data.left(n), false, false);
        uint64_t mask = 1;
        EXPECT_FALSE(ReadChannelMask(reader, "msk", mask)) << n;
        EXPECT_EQ(mask, 0u) << n;
    }
}

} // namespace
