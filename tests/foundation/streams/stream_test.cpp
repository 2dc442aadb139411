#include "foundation/streams/memory_stream.h"
#include "foundation/streams/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps every write call apart, to see how the helpers cut their output.
class TRecordingStream : public AOutputStream
{
public:
    quint32 position() const override { return quint32(bytes.size()); }
    char* seek(quint32) override { return nullptr; }
    quint32 write(const void* source, quint32 length) override
    {
        calls.push_back(length);
        bytes.append(static_cast<const char*>(source), length);
        return position();
    }

    std::vector<quint32> calls;
    std::string bytes;
};

TEST(OutputStreamHelpers, WriteFillCutsIntoPiecesOf128)
{
    const struct
    {
        quint32 count;
        std::vector<quint32> calls;
    } cases[] = {
        {0, {}}, {1, {1}}, {128, {128}}, {129, {128, 1}}, {300, {128, 128, 44}},
    };
    for (const auto& c : cases) {
        TRecordingStream stream;
        stream.bytes = "ab";
        EXPECT_EQ(stream.writeFill(0x5A, c.count), 2 + c.count);
        EXPECT_EQ(stream.calls, c.calls) << c.count;
        EXPECT_EQ(stream.bytes, "ab" + std::string(c.count, 'Z'));
    }
}

TEST(OutputStreamHelpers, WritesTextsAndLines)
{
    TRecordingStream stream;
    stream.writeText("abc", false);
    stream.writeText("de", true);
    stream.writeText("", false);
    stream.writeText(nullptr, true);
    stream.writeLine(QByteArray("line"));
    stream.writeLine("text");
    stream.writeLine(QByteArray());
    stream.writeBytes(QByteArray("x\0y", 3));
    stream.writeCString("z", true);
    EXPECT_EQ(stream.bytes, std::string("abcde\0\0line\r\ntext\r\n\r\nx\0yz\0", 26));
}

// Values with distinct bytes, written most significant byte first.
TEST(OutputStreamHelpers, TypedWritesFollowSwapFlag)
{
    const struct
    {
        const char* name;
        void (*write)(AOutputStream&);
        std::string bigEndian;
    } cases[] = {
        {"int16", [](AOutputStream& s) { s.writeInt16(0x0102); }, "\x01\x02"},
        {"int32", [](AOutputStream& s) { s.writeInt32(0x01020304); }, "\x01\x02\x03\x04"},
        {"int64", [](AOutputStream& s) { s.writeInt64(0x0102030405060708); }, "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"negative int32", [](AOutputStream& s) { s.writeInt32(-2); }, "\xFF\xFF\xFF\xFE"},
        {"float", [](AOutputStream& s) { s.writeFloat(1.0f); }, std::string("\x3F\x80\x00\x00", 4)},
        {"double", [](AOutputStream& s) { s.writeDouble(-2.0); }, std::string("\xC0\x00\x00\x00\x00\x00\x00\x00", 8)},
    };
    for (const auto& c : cases) {
        TRecordingStream swapping;
        swapping.swapBytes = 1;
        c.write(swapping);
        EXPECT_EQ(swapping.bytes, c.bigEndian) << c.name;
        EXPECT_EQ(swapping.calls.size(), 1u) << c.name;

        TRecordingStream plain;
        c.write(plain);
        EXPECT_EQ(plain.bytes, std::string(c.bigEndian.rbegin(), c.bigEndian.rend())) << c.name;
    }
}

TEST(InputStreamHelpers, TypedReadsRoundTripInBothOrders)
{
    for (const qint32 swap : {0, 1}) {
        TOutputMemoryStream out(32, 1);
        out.swapBytes = swap;
        out.writeInt16(-12345);
        out.writeInt32(0x7A0B0C0D);
        out.writeInt64(-0x0102030405060708);
        out.writeFloat(-3.25f);
        out.writeDouble(6.02214076e23);

        TInputMemoryStream in(out.begin, out.position());
        in.swapBytes = swap;
        qint16 i16 = 0;
        qint32 i32 = 0;
        qint64 i64 = 0;
        float f = 0;
        double d = 0;
        in.readInt16(&i16);
        in.readInt32(&i32);
        in.readInt64(&i64);
        in.readInt32(&f);
        EXPECT_EQ(in.readInt64(&d), 26u);
        EXPECT_EQ(i16, -12345) << swap;
        EXPECT_EQ(i32, 0x7A0B0C0D) << swap;
        EXPECT_EQ(i64, -0x0102030405060708) << swap;
        EXPECT_EQ(f, -3.25f) << swap;
        EXPECT_EQ(d, 6.02214076e23) << swap;
    }
}

TEST(InputStreamHelpers, ShortReadKeepsWhatWasRead)
{
    const char bytes[] = {0x11, 0x22};
    {
        TInputMemoryStream in(bytes, 2);
        quint32 value = 0xAAAAAAAA;
        EXPECT_EQ(in.readInt32(&value), 2u);
        EXPECT_EQ(value, 0xAAAA2211u);
    }
    {
        TInputMemoryStream in(bytes, 2);
        in.seek(2);
        quint64 value = 7;
        EXPECT_EQ(in.readInt64(&value), 2u);
        EXPECT_EQ(value, 7u);
    }
}

} // namespace
