#include "foundation/streams/memory_stream.h"
#include "foundation/archives/archive_key.h"

#include <gtest/gtest.h>

namespace {

QByteArray WrittenBytes(const TOutputMemoryStream& stream)
{
    return QByteArray(stream.begin, stream.position());
}

TEST(OutputStreamMarkup, Tags)
{
    const struct
    {
        TArchiveKey key;
        bool closing;
        int indent;
        bool lineBreak;
        QByteArray text;
    } cases[] = {
        {TArchiveKey("name"), true, 2, true, "\t\t</name>\r\n"},
        {TArchiveKey("name"), false, 0, false, "<name>"},
        {TArchiveKey("E", 3), false, 1, false, "\t<E-3>"},
        {TArchiveKey("Tracks:tr", 0), false, 0, true, "<Tracks>\r\n"},
        {TArchiveKey("E", -2), true, 0, false, "</E--2>"},
    };
    for (const auto& c : cases) {
        TOutputMemoryStream stream(64, 1);
        stream.writeTag(c.key, c.closing, c.indent, c.lineBreak);
        EXPECT_EQ(WrittenBytes(stream), c.text);
    }
}

TEST(OutputStreamMarkup, Elements)
{
    TOutputMemoryStream stream(64, 1);
    stream.writeElement(TArchiveKey("vol", 2), "12", 2);
    stream.writeElement(TArchiveKey(), "bare", 3);
    EXPECT_EQ(WrittenBytes(stream), QByteArray("\t\t<vol-2>12</vol-2>\r\nbare"));
}

TEST(OutputStreamMarkup, Base64Elements)
{
    const struct
    {
        QByteArray bytes;
        QByteArray text;
    } cases[] = {
        {"abc", "<b>YWJj</b>\r\n"},
        {"abcd", "<b>YWJjZA==</b>\r\n"},
        {"", "<b></b>\r\n"},
    };
    for (const auto& c : cases) {
        TOutputMemoryStream stream(64, 1);
        stream.writeElement(TArchiveKey("b"), c.bytes.constData(), quint32(c.bytes.size()), 0);
        EXPECT_EQ(WrittenBytes(stream), c.text);
    }
}

} // namespace
