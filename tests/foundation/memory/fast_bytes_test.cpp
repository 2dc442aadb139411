#include "foundation/memory/fast_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>

namespace {

using Bytes = std::array<uint8_t, 16>;

Bytes Counting()
{
    Bytes bytes;
    std::iota(bytes.begin(), bytes.end(), uint8_t(1));
    return bytes;
}

struct TMoveCase
{
    const char* name;
    int source;
    int destination;
    int count;
    Bytes expected;
};

class FastMoveBytesTest : public ::testing::TestWithParam<TMoveCase>
{
};

TEST_P(FastMoveBytesTest, MovesOverlappingRangesIntact)
{
    const TMoveCase& c = GetParam();
    Bytes bytes = Counting();
    FastMoveBytes(bytes.data() + c.source, bytes.data() + c.destination, static_cast<std::size_t>(c.count));
    EXPECT_EQ(bytes, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, FastMoveBytesTest,
    ::testing::Values(
        TMoveCase{"forward", 0, 2, 4, {1, 2, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        TMoveCase{"backward", 2, 0, 4, {3, 4, 5, 6, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        TMoveCase{"same address", 3, 3, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        TMoveCase{"nothing", 0, 8, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(FastBytesTest, CopyAndZeroTouchOnlyTheirRange)
{
    const Bytes source = Counting();
    Bytes destination{};
    FastCopyBytes(source.data() + 4, destination.data() + 1, 3);
    EXPECT_EQ(destination, (Bytes{0, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    Bytes bytes = Counting();
    FastZeroBytes(bytes.data() + 14, 2);
    FastZeroBytes(bytes.data(), 0);
    EXPECT_EQ(bytes, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 0}));

    // Copying onto itself is allowed and changes nothing.
    FastCopyBytes(bytes.data(), bytes.data(), bytes.size());
    EXPECT_EQ(bytes[0], 1);
}

TEST(FastBytesTest, FillsWriteCountItemsAndIgnoreEmptyCounts)
{
    std::array<int32_t, 5> ints{};
    FastFillInt32(ints.data() + 1, -7, 3);
    EXPECT_EQ(ints, (std::array<int32_t, 5>{0, -7, -7, -7, 0}));
    FastFillInt32(ints.data(), 9, 0);
    FastFillInt32(ints.data(), 9, -1);
    EXPECT_EQ(ints[0], 0);

    std::array<float, 3> floats{};
    FastFillFloat(floats.data(), 0.5f, 2);
    EXPECT_EQ(floats, (std::array<float, 3>{0.5f, 0.5f, 0.0f}));

    std::array<double, 3> doubles{};
    FastFillDouble(doubles.data() + 2, -1.25, 1);
    EXPECT_EQ(doubles, (std::array<double, 3>{0.0, 0.0, -1.25}));
}

} // namespace
