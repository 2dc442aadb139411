#include "foundation/text/printable_code.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>

#include <random>

namespace {

QByteArray Encode(const QByteArray& bytes)
{
    QByteArray text(PrintableEncodedSize(qint32(bytes.size())), Qt::Uninitialized);
    EXPECT_EQ(PrintableEncode(bytes.constData(), text.data(), qint32(bytes.size())), text.size());
    return text;
}

QByteArray Decode(const QByteArray& text)
{
    QByteArray bytes(PrintableDecodedSize(text.constData(), qint32(text.size())), Qt::Uninitialized);
    EXPECT_EQ(PrintableDecode(text.constData(), bytes.data(), qint32(text.size())), bytes.size());
    return bytes;
}

TEST(PrintableCode, Sizes)
{
    const struct
    {
        qint32 bytes;
        qint32 chars;
    } cases[] = {{0, 0}, {1, 5}, {3, 5}, {4, 9}, {60, 81}, {61, 86}, {120, 162}, {121, 167}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintableEncodedSize(c.bytes), c.chars) << c.bytes;
}

TEST(PrintableCode, Layout)
{
    // Length character, then 6-bit values plus 33, most significant first.
    EXPECT_EQ(Encode(QByteArray(3, '\0')), QByteArray("$!!!!"));
    EXPECT_EQ(Encode(QByteArray("\xFF", 1)), QByteArray("\"`Q!!"));
    const QByteArray full = Encode(QByteArray(60, 'a'));
    EXPECT_EQ(full.at(0), ']');
    EXPECT_EQ(Encode(QByteArray(61, 'a')).at(81), '"');
}

TEST(PrintableCode, RoundTripsEveryLength)
{
    std::mt19937 random(5);
    for (int n = 0; n <= 200; ++n) {
        QByteArray bytes(n, Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random());
        ASSERT_EQ(Decode(Encode(bytes)), bytes) << n;
    }
}

TEST(PrintableCode, CutTextDecodesItsWholeLinesOnly)
{
    QByteArray bytes(150, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i);
    const QByteArray text = Encode(bytes);
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const QByteArray decoded = Decode(text.left(cut));
        const qsizetype lines = cut >= 162 + 41 ? 3 : cut >= 162 ? 2 : cut >= 81 ? 1 : 0;
        const qsizetype expected = lines == 3 ? 150 : 60 * lines;
        ASSERT_EQ(decoded, bytes.left(expected)) << "cut at " << cut;
    }
}

TEST(PrintableCode, GarbageStaysInsideTheText)
{
    // Any character is a length; the walk never goes past the given length.
    std::mt19937 random(9);
    for (int round = 0; round < 200; ++round) {
        QByteArray text(int(random() % 40), Qt::Uninitialized);
        for (char& c : text)
            c = char(random());
        const QByteArray decoded = Decode(text);
        EXPECT_LE(decoded.size(), text.size());
    }
}

} // namespace
