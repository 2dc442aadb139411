#include "source/metadata/chunks/chunk_list.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A raw chunk whose size field may lie.
QByteArray RawChunk(const char* id, int32_t size, const QByteArray& data)
{
    QByteArray chunk(id, 4);
    chunk.append(reinterpret_cast<const char*>(&size), 4);
    return chunk + data;
}

TEST(ChunkListTest, FindChunk)
{
    const QByteArray adtlThenInfo = MakeChunk("labl", "LIST", "adtl") + MakeChunk("INAMx", "LIST", "INFO");
    const QByteArray oddFirst = MakeChunk("12345", "bext") + MakeChunk("xyz!", "iXML");
    const struct
    {
        const char* name;
        QByteArray list;
        const char* id;
        const char* listType;
        QByteArray expected;
    } cases[] = {
        {"list type picks the second LIST", adtlThenInfo, "LIST", "INFO", "INAMx"},
        {"without list type the first LIST", adtlThenInfo, "LIST", nullptr, "adtllabl"},
        {"after an odd chunk and its pad byte", oddFirst, "iXML", nullptr, "xyz!"},
        {"odd data without the pad byte", oddFirst, "bext", nullptr, "12345"},
        {"ids are case-sensitive", oddFirst, "ixml", nullptr, ""},
        {"no match", oddFirst, "cart", nullptr, ""},
        {"empty list", "", "bext", nullptr, ""},
        {"first id below 0x20", RawChunk("b\x1Fxt", 2, "ab"), "b\x1Fxt", nullptr, ""},
        {"first id above 0x7F", RawChunk("b\x80xt", 2, "ab"), "b\x80xt", nullptr, ""},
        {"first size 0", RawChunk("bext", 0, "") + MakeChunk("ab", "iXML"), "iXML", nullptr, ""},
        {"eight bytes with size 1", RawChunk("bext", 1, ""), "bext", nullptr, ""},
        {"first size past the end", RawChunk("bext", 9, "12345678"), "bext", nullptr, ""},
        {"later size past the end", MakeChunk("ab", "bext") + RawChunk("iXML", 100, "short"), "iXML", nullptr, ""},
        {"negative later size", MakeChunk("ab", "bext") + RawChunk("iXML", -4, "abcd"), "iXML", nullptr, ""},
        {"a broken chunk hides what follows",
         MakeChunk("ab", "bext") + RawChunk("JUNK", 1000, "") + MakeChunk("cd", "cart"), "cart", nullptr, ""},
        {"list type longer than the data", MakeChunk("ab", "bext") + MakeChunk("IN", "LIST"), "LIST", "INFO", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindChunk(c.list, c.id, c.listType), c.expected) << c.name;
}

TEST(ChunkListTest, MakeChunkLayout)
{
    const struct
    {
        QByteArray data;
        const char* listType;
        QByteArray expected;
    } cases[] = {
        {"abc", "INFO", QByteArray("LIST\x07\0\0\0INFOabc\0", 16)},
        {"12345", nullptr, QByteArray("LIST\x05\0\0\0" "12345\0", 14)},
        {"ab", nullptr, QByteArray("LIST\x02\0\0\0ab", 10)},
        {"", nullptr, QByteArray("LIST\0\0\0\0", 8)},
        {"", "adtl", QByteArray("LIST\x04\0\0\0adtl", 12)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeChunk(c.data, "LIST", c.listType), c.expected) << c.data.constData();
}

TEST(ChunkListTest, SetChunk)
{
    const QByteArray bext = MakeChunk("b1", "bext");
    const QByteArray cart = MakeChunk("c1", "cart");
    const struct
    {
        const char* name;
        QByteArray list;
        QByteArray data;
        const char* id;
        const char* listType;
        QByteArray expected;
    } cases[] = {
        {"into an empty list", "", "new", "iXML", nullptr, MakeChunk("new", "iXML")},
        {"replacing keeps the place", bext + cart, "b2", "bext", nullptr, MakeChunk("b2", "bext") + cart},
        {"a new chunk goes to the end", bext + cart, "x", "iXML", nullptr, bext + cart + MakeChunk("x", "iXML")},
        {"empty data removes the first match only", bext + cart + MakeChunk("b3", "bext"), "", "bext", nullptr,
         cart + MakeChunk("b3", "bext")},
        {"empty data without a match changes nothing", bext, "", "cart", nullptr, bext},
        {"any ID3 id replaces any other", bext + MakeChunk("old", "ID32") + cart, "tag", "id3 ", nullptr,
         bext + MakeChunk("tag", "id3 ") + cart},
        {"the list type decides among LIST chunks", MakeChunk("x", "LIST", "adtl") + MakeChunk("y", "LIST", "INFO"),
         "z", "LIST", "INFO", MakeChunk("x", "LIST", "adtl") + MakeChunk("z", "LIST", "INFO")},
        {"an odd chunk is replaced with its pad byte", MakeChunk("odd", "bext") + cart, "even", "bext", nullptr,
         MakeChunk("even", "bext") + cart},
    };
    for (const auto& c : cases) {
        QByteArray list = c.list;
        SetChunk(c.data, list, c.id, c.listType);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(ChunkListTest, SnapshotsCompareOnlyTheMetaDataChunks)
{
    const QByteArray base = MakeChunk("INAMx", "LIST", "INFO") + MakeChunk("bextdata", "bext");
    const struct
    {
        const char* name;
        QByteArray other;
        bool equal;
    } cases[] = {
        {"same chunks in another order", MakeChunk("bextdata", "bext") + MakeChunk("INAMx", "LIST", "INFO"), true},
        {"an extra chunk that is not metadata", base + MakeChunk("cues", "cue "), true},
        {"another bext", MakeChunk("INAMx", "LIST", "INFO") + MakeChunk("bextdatb", "bext"), false},
        {"an added iXML", base + MakeChunk("<a/>", "iXML"), false},
        {"an added ID3v2 chunk under its third name", base + MakeChunk("tag", "ID32"), false},
        {"an added ID3v1 record", base + MakeChunk("TAG", "id31"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetaDataChunksEqual(base, c.other), c.equal) << c.name;

    // The ID3v2 part is "id3 " first, then "ID3 ", then "ID32", whatever the order in the list.
    const QByteArray both = MakeChunk("second", "ID32") + MakeChunk("first", "id3 ");
    EXPECT_TRUE(MetaDataChunksEqual(both, MakeChunk("first", "id3 ")));
    const TMetaDataSnapshot snapshot = MakeMetaDataSnapshot(both);
    ASSERT_EQ(snapshot.size(), 8);
    EXPECT_EQ(snapshot.front().first, "INFO");
}

TEST(ChunkListTest, FixedWidthTextFields)
{
    char field[32];
    std::memset(field, 'x', sizeof(field));
    EXPECT_EQ(ReadFixedText(field, 32), QString(32, QChar(u'x'))); // full: no terminator needed

    const QString forty = QString(20, QChar(u'a')) + QString(10, QChar(u'\u00e9')); // 40 UTF-8 bytes
    EXPECT_TRUE(WriteFixedText(forty, field, 32));
    EXPECT_EQ(QByteArray(field, 32), forty.toUtf8().left(32));

    EXPECT_FALSE(WriteFixedText(QString(), field, 32));
    EXPECT_EQ(QByteArray(field, 32), QByteArray(32, '\0'));

    EXPECT_TRUE(WriteFixedBytes(QByteArray("ab\0cd", 5), field, 32));
    EXPECT_EQ(ReadFixedText(field, 32), u"ab");
    EXPECT_EQ(field[3], '\0'); // nothing after the zero byte is copied
}

TEST(ChunkListTest, InvalidListWarningIsLoggedOncePerFlag)
{
    TLogCapture capture;
    std::atomic<bool> flag{false};
    WarnNoGoZoneOnce(flag, "RemoveDrovarnPath", 748);
    WarnNoGoZoneOnce(flag, "RemoveDrovarnPath", 748);
    const auto messages = capture.take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].category, "Log.NoGoZone");
    EXPECT_EQ(messages[0].text, u"RemoveDrovarnPath (748)");
}

} // namespace
