#include "foundation/streams/bit_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BitReader, ReadsFieldsMostSignificantBitFirst)
{
    // An MPEG-style header start: 8 sync bits, then a 3-bit and a 1-bit field.
    const quint8 bytes[] = {0xFF, 0xB5, 0x0F};
    const struct
    {
        std::vector<quint32> counts;
        std::vector<quint32> values;
        quint32 bitIndex;
    } cases[] = {
        {{8}, {255}, 8},
        {{8, 3, 1}, {255, 5, 1}, 12},
        {{1, 1, 1, 1}, {1, 1, 1, 1}, 4},
        {{0}, {0}, 0},
        {{4, 12}, {0xF, 0xFB5}, 16},
        {{24}, {0xFFB50F}, 24},
    };
    for (const auto& c : cases) {
        TBitReader reader(bytes, sizeof bytes);
        for (size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(reader.readBits(c.counts[i]), c.values[i]) << "field " << i;
        EXPECT_EQ(reader.bitIndex, c.bitIndex);
    }
}

TEST(BitReader, BitsPastTheBufferReadAsZero)
{
    const quint8 bytes[] = {0xFF, 0xFF};
    TBitReader reader(bytes, 1);
    EXPECT_EQ(reader.readBits(4), 0xFu);
    EXPECT_EQ(reader.readBits(8), 0xF0u);
    EXPECT_EQ(reader.bitIndex, 12u);

    TBitReader far(bytes, 1, 0xFFFFFFF0u);
    EXPECT_EQ(far.readBits(8), 0u);
}

TEST(BitReader, LongCountsKeepTheLastThirtyTwoBits)
{
    const quint8 bytes[] = {0x01, 0x12, 0x34, 0x56, 0x78};
    TBitReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.readBits(40), 0x12345678u);
    EXPECT_EQ(reader.bitIndex, 40u);
    TBitReader huge(bytes, sizeof bytes);
    EXPECT_EQ(huge.readBits(0xFFFFFFFFu), 0u);
}

} // namespace
