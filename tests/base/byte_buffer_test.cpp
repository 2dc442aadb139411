#include "base/byte_buffer.h"
#include "base/string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Halvorn;

namespace {

std::vector<uint8> filled(const ByteBuffer& buffer)
{
    return std::vector<uint8>(buffer.data(), buffer.data() + buffer.getFill());
}

ByteBuffer bytes(std::initializer_list<uint8> values)
{
    const std::vector<uint8> v(values);
    return ByteBuffer(v.data(), uint32(v.size()));
}

} // namespace

TEST(ByteBufferTest, ConstructionSetsSizes)
{
    ByteBuffer empty;
    EXPECT_EQ(empty.data(), nullptr);
    EXPECT_EQ(empty.getSize(), 0u);
    EXPECT_EQ(empty.getDelta(), 4096u);

    ByteBuffer sized(10);
    EXPECT_EQ(sized.getSize(), 10u);
    EXPECT_EQ(sized.getFill(), 0u);

    ByteBuffer set(4, 0xAB);
    EXPECT_EQ(*set.at(3), 0xAB);

    const ByteBuffer copied = bytes({1, 2, 3});
    EXPECT_EQ(copied.getSize(), 3u);
    EXPECT_EQ(copied.getFill(), 3u);
    EXPECT_EQ(filled(copied), (std::vector<uint8> {1, 2, 3}));

    ByteBuffer copy(copied);
    EXPECT_TRUE(copy == copied);
    copy = ByteBuffer(set);
    EXPECT_EQ(copy.getSize(), 4u);
    EXPECT_FALSE(copy == copied);
}

TEST(ByteBufferTest, SetSizeKeepsContentsAndClampsFill)
{
    ByteBuffer buffer = bytes({1, 2, 3, 4});
    EXPECT_TRUE(buffer.setSize(2));
    EXPECT_EQ(buffer.getFill(), 2u);
    EXPECT_EQ(filled(buffer), (std::vector<uint8> {1, 2}));
    EXPECT_TRUE(buffer.setSize(100));
    EXPECT_EQ(buffer.getSize(), 100u);
    EXPECT_EQ(*buffer.at(1), 2);
    EXPECT_TRUE(buffer.setSize(0));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.getFill(), 0u);
    EXPECT_TRUE(buffer.setSize(0));
}

TEST(ByteBufferTest, FillSizeBeyondBlockIsRefused)
{
    ByteBuffer buffer(8);
    EXPECT_TRUE(buffer.setFillSize(8));
    EXPECT_FALSE(buffer.setFillSize(9));
    EXPECT_EQ(buffer.getFill(), 8u);
    EXPECT_EQ(buffer.getSize(), 8u);
}

TEST(ByteBufferTest, AppendsGrowByDelta)
{
    struct Case
    {
        uint32 initialSize;
        uint32 appended;
        uint32 delta;
        uint32 expectedSize;
    };
    const Case cases[] = {
        {0, 1, 4096, 4096},
        {0, 5000, 4096, 8192},
        {2, 3, 4096, 4096},
        {0, 4096, 4096, 4096},
        {10, 10, 10, 10},
        {0, 7, 0, 4096}, // a delta of 0 means the default
        {0, 7, 5, 10},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer(c.initialSize);
        buffer.setDelta(c.delta);
        const std::vector<uint8> data(c.appended, 0x5A);
        ASSERT_TRUE(buffer.put(data.data(), c.appended));
        EXPECT_EQ(buffer.getSize(), c.expectedSize) << c.initialSize << "+" << c.appended << " step " << c.delta;
        EXPECT_EQ(buffer.getFill(), c.appended);
    }
}

TEST(ByteBufferTest, PutForms)
{
    ByteBuffer buffer;
    EXPECT_FALSE(buffer.put(static_cast<const void*>(nullptr), 3));
    EXPECT_TRUE(buffer.put(char8('A')));
    EXPECT_TRUE(buffer.put(uint8(0xFF)));
    EXPECT_TRUE(buffer.put(char16(0x1234)));
    EXPECT_TRUE(buffer.put("bc"));
    EXPECT_TRUE(buffer.put(u"d"));
    EXPECT_FALSE(buffer.put(static_cast<const char8*>(nullptr)));
    EXPECT_EQ(filled(buffer), (std::vector<uint8> {'A', 0xFF, 0x34, 0x12, 'b', 'c', 'd', 0}));
}

TEST(ByteBufferTest, PutStringRefAppendsWideTextWithTerminator)
{
    struct Case
    {
        StringRef text;
        std::vector<uint8> expected;
    };
    const Case cases[] = {
        {StringRef(u"hi"), {'h', 0, 'i', 0, 0, 0}},
        {StringRef("ok"), {'o', 0, 'k', 0, 0, 0}}, // a narrow view is widened first
        {StringRef(), {0, 0}},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer;
        EXPECT_TRUE(buffer.put(c.text));
        EXPECT_EQ(filled(buffer), c.expected);
    }
}

TEST(ByteBufferTest, PrependInsertsAtStart)
{
    ByteBuffer buffer = bytes({'x'});
    EXPECT_TRUE(buffer.prepend(char8('a')));
    EXPECT_TRUE(buffer.prepend(char16('b')));
    EXPECT_TRUE(buffer.prependString("cd"));
    EXPECT_TRUE(buffer.prependString(u"e"));
    EXPECT_FALSE(buffer.prependString(""));
    EXPECT_FALSE(buffer.prependString(static_cast<const char16*>(nullptr)));
    EXPECT_EQ(filled(buffer), (std::vector<uint8> {'e', 0, 'c', 'd', 'b', 0, 'a', 'x'}));
}

TEST(ByteBufferTest, ShiftStartAndShiftAt)
{
    ByteBuffer buffer = bytes({1, 2, 3, 4, 5});
    EXPECT_TRUE(buffer.shiftStart(-2));
    EXPECT_EQ(filled(buffer), (std::vector<uint8> {3, 4, 5}));
    EXPECT_FALSE(buffer.shiftStart(-3)) << "cannot remove every byte from the start";
    EXPECT_TRUE(buffer.shiftStart(2));
    EXPECT_EQ(buffer.getFill(), 5u);
    EXPECT_EQ(*buffer.at(2), 3);

    ByteBuffer middle = bytes({1, 2, 3, 4, 5});
    EXPECT_TRUE(middle.shiftAt(1, -2));
    EXPECT_EQ(filled(middle), (std::vector<uint8> {1, 4, 5}));
    EXPECT_FALSE(middle.shiftAt(2, -2)) << "only bytes that are there can be removed";
    EXPECT_FALSE(middle.shiftAt(4, 1)) << "position past the fill";
    EXPECT_TRUE(middle.shiftAt(1, 1));
    EXPECT_EQ(middle.getFill(), 4u);
    EXPECT_EQ(*middle.at(0), 1);
    EXPECT_EQ(*middle.at(2), 4);
    EXPECT_EQ(*middle.at(3), 5);
}

TEST(ByteBufferTest, ShiftBytesMovesTheWholeBlock)
{
    struct Case
    {
        int32 n;
        std::vector<uint8> expected;
    };
    const Case cases[] = {
        {1, {9, 1, 2, 3}},
        {-2, {3, 4, 9, 9}},
        {4, {9, 9, 9, 9}},
        {-7, {9, 9, 9, 9}},
        {0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer = bytes({1, 2, 3, 4});
        buffer.shiftBytes(c.n, 9);
        EXPECT_EQ(filled(buffer), c.expected) << c.n;
    }
}

TEST(ByteBufferTest, CopyInsideTheBlock)
{
    ByteBuffer buffer = bytes({1, 2, 3, 4, 5});
    EXPECT_TRUE(buffer.copy(0, 1, 3)); // overlapping
    EXPECT_EQ(filled(buffer), (std::vector<uint8> {1, 1, 2, 3, 5}));
    EXPECT_TRUE(buffer.copy(3, 6, 2)); // grows to 8
    EXPECT_EQ(buffer.getSize(), 8u);
    EXPECT_EQ(*buffer.at(6), 3);
    EXPECT_EQ(*buffer.at(7), 5);
    EXPECT_FALSE(buffer.copy(7, 0, 2)) << "source past the block";
    EXPECT_FALSE(buffer.copy(0, 0, 0));
}

TEST(ByteBufferTest, GetReadsFromTheFillPosition)
{
    ByteBuffer buffer = bytes({1, 2, 3, 4});
    buffer.setFillSize(1);
    uint8 out[8] = {};
    EXPECT_EQ(buffer.get(out, 2), 2u);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(buffer.get(out, 8), 1u);
    EXPECT_EQ(buffer.getFill(), 4u);
    EXPECT_EQ(buffer.get(out, 8), 0u) << "fill equals the block size";
}

TEST(ByteBufferTest, AtPastTheBlockIsSharedZero)
{
    const ByteBuffer buffer = bytes({7, 8});
    EXPECT_EQ(*buffer.at(1), 8);
    EXPECT_EQ(*buffer.at(2), 0);
    EXPECT_EQ(buffer.at(2), ByteBuffer().at(0));
}

TEST(ByteBufferTest, SwapReversesWholeUnits)
{
    struct Case
    {
        int16 unit;
        bool ok;
        std::vector<uint8> expected;
    };
    const Case cases[] = {
        {2, true, {2, 1, 4, 3, 5}},
        {4, true, {4, 3, 2, 1, 5}},
        {8, true, {1, 2, 3, 4, 5}},
        {3, false, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer = bytes({1, 2, 3, 4, 5});
        EXPECT_EQ(buffer.swap(c.unit), c.ok) << c.unit;
        EXPECT_EQ(filled(buffer), c.expected) << c.unit;
    }
    uint8 items[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(ByteBuffer::swap(items, 1, 8));
    EXPECT_EQ(items[0], 8);
    EXPECT_EQ(items[7], 1);
}

TEST(ByteBufferTest, TakeAndDetach)
{
    ByteBuffer source = bytes({1, 2, 3});
    ByteBuffer target(50);
    target.take(source);
    EXPECT_EQ(filled(target), (std::vector<uint8> {1, 2, 3}));
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.getSize(), 0u);
    EXPECT_EQ(source.getFill(), 0u);
    void* block = target.detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<uint8*>(block)[2], 3);
    EXPECT_EQ(target.getSize(), 0u);
    std::free(block);
}

TEST(ByteBufferTest, HexTextRoundTrip)
{
    ByteBuffer buffer = bytes({0x0A, 0xFF, 0x00, 0x9C});
    String text;
    ASSERT_TRUE(buffer.toHexString(text));
    EXPECT_STREQ(text.narrowText(), "0AFF009C");
    ByteBuffer back;
    ASSERT_TRUE(back.fromHexString(text.narrowText()));
    EXPECT_TRUE(back == buffer);
    EXPECT_FALSE(ByteBuffer().toHexString(text));
}

TEST(ByteBufferTest, FromHexStringRefusesBadText)
{
    struct Case
    {
        const char8* text;
        bool ok;
        std::vector<uint8> expected;
    };
    const Case cases[] = {
        {"0aFf", true, {0x0A, 0xFF}},
        {"abc", false, {}},
        {"", false, {}},
        {nullptr, false, {}},
        {"0g", false, {}},
        {"12 4", false, {}},
    };
    for (const Case& c : cases) {
        ByteBuffer buffer = bytes({1, 2, 3});
        EXPECT_EQ(buffer.fromHexString(c.text), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(filled(buffer), c.expected) << (c.text ? c.text : "null");
    }
}

TEST(ByteBufferTest, WideAndNarrowConversions)
{
    const std::string utf8 = "A\xC3\xA9\xE6\x97\xA5"; // A, e acute, a CJK character
    ByteBuffer buffer(utf8.data(), uint32(utf8.size()));
    ASSERT_TRUE(buffer.toWideString(kCodePageUtf8));
    ASSERT_EQ(buffer.getFill(), 6u);
    const auto* wide = reinterpret_cast<const char16*>(buffer.data());
    EXPECT_EQ(wide[0], u'A');
    EXPECT_EQ(wide[1], u'\u00e9');
    EXPECT_EQ(wide[2], u'\u65e5');
    EXPECT_EQ(wide[3], 0);

    // Back to narrow: UTF-8 needs more bytes than the UTF-16 block held.
    ASSERT_TRUE(buffer.toMultibyteString(kCodePageUtf8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.getFill()), utf8);
    EXPECT_EQ(buffer.data()[buffer.getFill()], 0);

    ByteBuffer empty;
    EXPECT_TRUE(empty.toWideString(kCodePageAnsi));
    EXPECT_TRUE(empty.toMultibyteString(kCodePageAnsi));
    EXPECT_EQ(empty.getFill(), 0u);

    const std::string invalid = "\xFF\xFE";
    ByteBuffer bad(invalid.data(), uint32(invalid.size()));
    EXPECT_FALSE(bad.toWideString(kCodePageUtf8));
}
