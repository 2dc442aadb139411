#include "foundation/text/base64.h"
#include "foundation/streams/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

TEST(Base64, EncodesTheStandardVectors)
{
    const struct
    {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="},
    };
    for (const auto& c : cases) {
        const auto n = qint32(std::strlen(c.bytes));
        EXPECT_EQ(ToBase64(c.bytes, n), QByteArray(c.text)) << c.bytes;
        EXPECT_EQ(Base64EncodedSize(n), qint32(std::strlen(c.text)));
        EXPECT_EQ(FromBase64(c.text), QByteArray(c.bytes)) << c.text;
    }
}

TEST(Base64, Sizes)
{
    EXPECT_EQ(Base64EncodedSize(8), 12);
    EXPECT_EQ(Base64EncodedSize(0), 0);
    EXPECT_EQ(Base64DecodedSize("AAAAAAAAAAA=", 12), 8);
    EXPECT_EQ(Base64DecodedSize("AAAAAAAAAA==", 12), 7);
    EXPECT_EQ(Base64DecodedSize("AAAAAAAAAAAA", 12), 9);
    EXPECT_EQ(Base64DecodedSize("", 0), 0);
    EXPECT_EQ(Base64DecodedSize("==", 2), 0);
}

TEST(Base64, DecodingSkipsForeignCharactersAndReadsCutGroups)
{
    const struct
    {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"Zm9v\r\nYmFy", "foobar"},
        {" Z m 9 v ", "foo"},
        {"Zm9vYg", "foob"},   // final group of 2 characters
        {"Zm9vYmE", "fooba"}, // final group of 3
        {"Z", ""},            // a single character carries no byte
        {"Zg=", "f"},
        {"Zg==Zm8=", "ffo"},  // padding inside the text ends only its group
        {"A=BC", QByteArray("\x00\x00\x42", 3)}, // only a padded fourth character shortens a group
        {"!!!!", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromBase64(c.text), c.bytes) << c.text;
    EXPECT_EQ(FromBase64(nullptr), QByteArray());
}

TEST(Base64, DecodingNeverWritesBeyondTheCapacity)
{
    // Sizes taken from the text can be too small for it (characters outside
    // the alphabet, a cut group); the capacity is what protects the buffer.
    const char* texts[] = {"Zm9vYmFy", "A BCD=", "Zm9vYmE", "Zm9v!!!!Zm9v"};
    for (const char* text : texts) {
        for (qint32 capacity = 0; capacity <= 6; ++capacity) {
            char out[16];
            std::memset(out, '#', sizeof out);
            const qint32 written = Base64Decode(text, out, capacity);
            EXPECT_LE(written, capacity) << text;
            for (size_t i = size_t(capacity); i < sizeof out; ++i)
                ASSERT_EQ(out[i], '#') << text << " capacity " << capacity;
        }
    }
}

TEST(Base64, RoundTripsEveryLength)
{
    std::mt19937 random(3);
    for (int n = 0; n < 70; ++n) {
        QByteArray bytes(n, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random());
        const QByteArray text = ToBase64(bytes);
        ASSERT_EQ(text, bytes.toBase64()) << n;
        ASSERT_EQ(Base64DecodedSize(text.constData(), qint32(text.size())), n);
        ASSERT_EQ(FromBase64(text.constData()), bytes) << n;
    }
}

TEST(Base64, NumbersAndLists)
{
    EXPECT_EQ(DoubleToBase64(1.5).size(), 12);
    EXPECT_EQ(FloatToBase64(1.5f).size(), 8);

    const QList<QByteArray> list{DoubleToBase64(-2.25), ToBase64(QByteArray("\x2A\0\0\0", 4)), "x"};
    double d = 9;
    Base64ListValue(list, 0, &d);
    EXPECT_EQ(d, -2.25);
    qint32 i = 9;
    Base64ListValue(list, 1, &i);
    EXPECT_EQ(i, 42);
    // Outside the list, or a text too short for the value: 0.
    Base64ListValue(list, 3, &d);
    EXPECT_EQ(d, 0.0);
    Base64ListValue(list, -1, &i);
    EXPECT_EQ(i, 0);
    i = 9;
    Base64ListValue(list, 2, &i);
    EXPECT_EQ(i, 0);
}

TEST(Base64, StreamWritersAppendTheSeparator)
{
    TOutputMemoryStream stream(64, 1);
    WriteFloatBase64(stream, 1.0f, ';');
    WriteDoubleBase64(stream, 1.0, 0);
    const QByteArray written(stream.begin, stream.position());
    EXPECT_EQ(written, FloatToBase64(1.0f) + ';' + DoubleToBase64(1.0));
}

} // namespace
