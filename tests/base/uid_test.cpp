#include "base/uid.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

using namespace Halvorn;

namespace {

std::array<uint8, 16> packed(UidByteOrder order, uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    char8 bytes[16];
    packUidLongs(order, l1, l2, l3, l4, bytes);
    std::array<uint8, 16> result;
    std::memcpy(result.data(), bytes, 16);
    return result;
}

struct ByteOrderCase
{
    const char* name;
    uint32 longs[4];
    UidByteOrder order;
    std::array<uint8, 16> bytes;
};

void PrintTo(const ByteOrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class UidByteOrderTest : public ::testing::TestWithParam<ByteOrderCase>
{
};

TEST_P(UidByteOrderTest, LongsLieInMemoryAndReadBack)
{
    const ByteOrderCase& c = GetParam();
    EXPECT_EQ(packed(c.order, c.longs[0], c.longs[1], c.longs[2], c.longs[3]), c.bytes);
    char8 bytes[16];
    std::memcpy(bytes, c.bytes.data(), 16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(unpackUidLong(c.order, bytes, i + 1), c.longs[i]) << "long " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, UidByteOrderTest,
    ::testing::Values(
        ByteOrderCase {"GuidOrder",
                       {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00},
                       UidByteOrder::Guid,
                       {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
                        0xFF, 0x00}},
        ByteOrderCase {"TextOrder",
                       {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00},
                       UidByteOrder::Text,
                       {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE,
                        0xFF, 0x00}},
        // A string interface id whose memory bytes in GUID order are known.
        ByteOrderCase {"StringResultGuid",
                       {0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8},
                       UidByteOrder::Guid,
                       {0xBC, 0x98, 0x07, 0x55, 0x20, 0x87, 0xDB, 0x49, 0x84, 0x92, 0x0A, 0x15, 0x3B, 0x50,
                        0xB7, 0xA8}},
        ByteOrderCase {"UnknownIdTextOrder",
                       {0x00000000, 0x00000000, 0xC0000000, 0x00000046},
                       UidByteOrder::Text,
                       {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UidTest, ActiveOrderStoresLongs)
{
    const FUID uid(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
    const auto expected = packed(kUidByteOrder, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
    EXPECT_EQ(std::memcmp(uid.bytes(), expected.data(), 16), 0);
    uint32 l1, l2, l3, l4;
    uid.getLongs(l1, l2, l3, l4);
    EXPECT_EQ(l1, 0x11223344u);
    EXPECT_EQ(l2, 0x55667788u);
    EXPECT_EQ(l3, 0x99AABBCCu);
    EXPECT_EQ(l4, 0xDDEEFF00u);
    EXPECT_EQ(uid.getLong(5), 0u);
}

struct TextCase
{
    uint32 longs[4];
    const char* plain;
    const char* braced;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.plain;
}

class UidTextTest : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(UidTextTest, WritesAndReadsBothForms)
{
    const TextCase& c = GetParam();
    const FUID uid(c.longs[0], c.longs[1], c.longs[2], c.longs[3]);
    char8 plain[33];
    char8 braced[39];
    uid.toPlainString(plain);
    uid.toBracedString(braced);
    EXPECT_STREQ(plain, c.plain);
    EXPECT_STREQ(braced, c.braced);

    FUID fromPlain;
    ASSERT_TRUE(fromPlain.fromPlainString(plain));
    EXPECT_EQ(fromPlain, uid);
    FUID fromBraced;
    ASSERT_TRUE(fromBraced.fromBracedString(braced));
    EXPECT_EQ(fromBraced, uid);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, UidTextTest,
    ::testing::Values(
        TextCase {{0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00},
                  "112233445566778899AABBCCDDEEFF00",
                  "{11223344-5566-7788-99AA-BBCCDDEEFF00}"},
        TextCase {{0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E},
                  "F52B7AAEDE72416D8AF18ACE9DD7BD5E",
                  "{F52B7AAE-DE72-416D-8AF1-8ACE9DD7BD5E}"},
        TextCase {{0, 0, 0xC0000000, 0x46},
                  "0000000000000000C000000000000046",
                  "{00000000-0000-0000-C000-000000000046}"},
        TextCase {{0, 0, 0, 0}, "00000000000000000000000000000000", "{00000000-0000-0000-0000-000000000000}"}));

TEST(UidTest, ReadersRefuseWrongSizesAndKeepBytes)
{
    const FUID original(1, 2, 3, 4);
    struct Case
    {
        const char* text;
        bool braced;
    } cases[] = {
        {nullptr, false},
        {"", false},
        {"112233445566778899AABBCCDDEEFF0", false},   // 31
        {"112233445566778899AABBCCDDEEFF000", false}, // 33
        {nullptr, true},
        {"", true},
        {"{11223344-5566-7788-99AA-BBCCDDEEFF00", true},   // 37
        {"{11223344-5566-7788-99AA-BBCCDDEEFF00}}", true}, // 39
    };
    for (const Case& c : cases) {
        FUID uid = original;
        const bool read = c.braced ? uid.fromBracedString(c.text) : uid.fromPlainString(c.text);
        EXPECT_FALSE(read) << (c.text ? c.text : "(null)");
        EXPECT_EQ(uid, original);
    }
}

TEST(UidTest, BracedReaderIgnoresSeparatorCharacters)
{
    FUID uid;
    ASSERT_TRUE(uid.fromBracedString("(11223344_5566_7788_99AA_BBCCDDEEFF00)"));
    EXPECT_EQ(uid, FUID(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00));
}

TEST(UidTest, NonHexadecimalPairsGiveZeroBytes)
{
    FUID uid;
    ASSERT_TRUE(uid.fromPlainString("1122334455667788ZZAABBCCDDEEFF00"));
    EXPECT_EQ(uid.getLong(3), 0x00AABBCCu);
}

TEST(UidTest, ValidWhenAnyByteIsSet)
{
    EXPECT_FALSE(FUID().isValid());
    EXPECT_TRUE(FUID(0, 0, 0, 1).isValid()); // byte 15 only
    EXPECT_TRUE(FUID(0x80000000, 0, 0, 0).isValid());
}

TEST(UidTest, GenerateMakesDistinctValidIds)
{
    FUID a;
    FUID b;
    ASSERT_TRUE(a.generate());
    ASSERT_TRUE(b.generate());
    EXPECT_TRUE(a.isValid());
    EXPECT_FALSE(a == b);
    EXPECT_EQ((a.getLong(2) >> 12) & 0xF, 4u);
}

TEST(UidTest, PrintStyles)
{
    const FUID uid(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
    struct Case
    {
        int32 style;
        const char* text;
    } cases[] = {
        {0, "INLINE_UID (0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00)"},
        {1, "DECLARE_UID (0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00)"},
        {2, "FUID (0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00)"},
        {7, "DECLARE_CLASS_IID (Interface, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00)"},
    };
    for (const Case& c : cases) {
        char8 buffer[128];
        uid.print(c.style, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.text);
    }
    // The short form has room for 61 characters: the class form loses its end.
    char8 shortBuffer[62];
    uid.print(shortBuffer, 3);
    EXPECT_EQ(std::string(shortBuffer),
              std::string("DECLARE_CLASS_IID (Interface, 0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00)")
                  .substr(0, 61));
    uid.print(3, nullptr, 0); // debug output, must not touch memory
}

} // namespace
