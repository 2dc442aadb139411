// The stored layout of both archive forms, byte for byte.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/crc32.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <cstring>

namespace {

quint32 U32(const QByteArray& data, int offset)
{
    quint32 value;
    std::memcpy(&value, data.constData() + offset, 4);
    return value;
}

// The header fields of the record at offset.
struct TRecordBytes
{
    TRecordBytes(const QByteArray& data, int offset)
        : next(U32(data, offset))
        , shortLength(quint8(data[offset + 4]))
        , valueOffset(quint8(data[offset + 5]))
        , keyOffset(quint8(data[offset + 6]))
        , reserved(quint8(data[offset + 7]))
        , key(data.constData() + offset + keyOffset)
    {
    }
    quint32 next;
    quint8 shortLength;
    quint8 valueOffset;
    quint8 keyOffset;
    quint8 reserved;
    QByteArray key;
};

constexpr int kRootX = 16; // root record of an archive named "X"
constexpr int kFirstRecordX = 44;

QByteArray EmptyArchiveX()
{
    QByteArray bytes("LE\0\0", 4);
    bytes += QByteArray(4, '\0'); // checksum, filled below
    bytes += QByteArray("\x2C\0\0\0", 4);
    bytes += QByteArray("X\0\0\0", 4);
    bytes += QByteArray("\0\0\0\0\0\0\x14\0", 8); // next, short length, value offset, key offset 20, 0
    bytes += QByteArray(12, '\0');                 // parent, first and last child
    bytes += QByteArray("Root\0\0\0\0", 8);
    const quint32 crc = Crc32(bytes.constData() + 12, bytes.size() - 12);
    std::memcpy(bytes.data() + 4, &crc, 4);
    return bytes;
}

TEST(ArchiveLayout, EmptyBinaryArchiveIs44Bytes)
{
    TArchiveSerializer writer(0, "X");
    const QByteArray data = writer.data();
    EXPECT_EQ(data.size(), 44);
    EXPECT_EQ(data.toHex(), EmptyArchiveX().toHex());
    EXPECT_TRUE(writer.isEmpty());
    EXPECT_EQ(writer.finish(), 44u);
}

TEST(ArchiveLayout, HeadHoldsChecksumAndSize)
{
    TArchiveSerializer writer(0, "GlobalObjects");
    writer.writeInt(1, "a");
    const QByteArray data = writer.data();
    EXPECT_FALSE(writer.isEmpty());
    EXPECT_EQ(data.left(4), QByteArray("LE\0\0", 4));
    EXPECT_EQ(U32(data, 8), quint32(data.size()));
    EXPECT_EQ(data.size() % 4, 0);
    EXPECT_EQ(U32(data, 4), Crc32(data.constData() + 12, data.size() - 12));
    EXPECT_EQ(QByteArray(data.constData() + 12), QByteArray("GlobalObjects"));
}

TEST(ArchiveLayout, ValueRecords)
{
    const struct
    {
        const char* what;
        void (*write)(TArchiveSerializer&);
        quint8 shortLength;
        quint8 valueOffset;
        quint8 keyOffset;
        QByteArray key;
        quint32 longLength;
        int size; // of the whole archive
    } cases[] = {
        // A key of one or two letters takes 4 bytes with its NUL and padding.
        {"int", [](TArchiveSerializer& w) { w.writeInt(7, "a"); }, 4, 12, 8, "a", 0, 60},
        {"int16", [](TArchiveSerializer& w) { w.writeInt16(7, "ab"); }, 2, 12, 8, "ab", 0, 60},
        // A bool follows the key's NUL directly.
        {"bool", [](TArchiveSerializer& w) { w.writeBool(true, "abcde"); }, 1, 14, 8, "abcde", 0, 60},
        {"int16 after a 5-letter key", [](TArchiveSerializer& w) { w.writeInt16(1, "abcde"); }, 2, 14, 8, "abcde", 0,
         60},
        {"int after a 5-letter key", [](TArchiveSerializer& w) { w.writeInt(1, "abcde"); }, 4, 16, 8, "abcde", 0, 64},
        {"int64", [](TArchiveSerializer& w) { w.writeInt64(1, "abc"); }, 8, 12, 8, "abc", 0, 64},
        {"double", [](TArchiveSerializer& w) { w.writeDouble(1, "dbl"); }, 8, 12, 8, "dbl", 0, 64},
        {"8-bit string", [](TArchiveSerializer& w) { w.writeCString("hi", "s"); }, 3, 12, 8, "s", 0, 60},
        {"UTF-16 string", [](TArchiveSerializer& w) { w.writeString(QString("hi"), "s"); }, 6, 12, 8, "s", 0, 64},
        {"255 bytes", [](TArchiveSerializer& w) { w.writeBytes(QByteArray(255, 'x'), "b"); }, 255, 12, 8, "b", 0,
         56 + 256},
        {"256 bytes", [](TArchiveSerializer& w) { w.writeBytes(QByteArray(256, 'x'), "b"); }, 0, 16, 12, "b", 256,
         60 + 256},
        {"empty block", [](TArchiveSerializer& w) { w.writeBytes(QByteArray(), "b"); }, 0, 16, 12, "b", 0, 60},
        {"uuid", [](TArchiveSerializer& w) { w.writeUuid(QUuid::createUuid(), "id"); }, 16, 12, 8, "id", 0, 72},
        // The extra value follows the name directly.
        {"extra", [](TArchiveSerializer& w) { w.writeInt(7, TArchiveKey("E", 3)); }, 4, 12, 8, "E3", 0, 60},
        {"negative extra", [](TArchiveSerializer& w) { w.writeInt(7, TArchiveKey("E", -3)); }, 4, 12, 8, "E-3", 0,
         60},
        // The binary part of a two-name key.
        {"two names", [](TArchiveSerializer& w) { w.writeInt(7, "Tracks:tr"); }, 4, 12, 8, "tr", 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TArchiveSerializer writer(0, "X");
        c.write(writer);
        const QByteArray data = writer.data();
        ASSERT_EQ(data.size(), c.size);
        EXPECT_EQ(U32(data, kRootX + 12), quint32(kFirstRecordX)); // first child
        EXPECT_EQ(U32(data, kRootX + 16), quint32(kFirstRecordX)); // last child
        const TRecordBytes record(data, kFirstRecordX);
        EXPECT_EQ(record.next, 0u);
        EXPECT_EQ(record.shortLength, c.shortLength);
        EXPECT_EQ(record.valueOffset, c.valueOffset);
        EXPECT_EQ(record.keyOffset, c.keyOffset);
        EXPECT_EQ(record.reserved, 0);
        EXPECT_EQ(record.key, c.key);
        if (c.keyOffset == 12) {
            EXPECT_EQ(U32(data, kFirstRecordX + 8), c.longLength);
        }
    }
}

TEST(ArchiveLayout, ValueBytesAreLittleEndian)
{
    TArchiveSerializer writer(0, "X");
    writer.writeInt(0x01020304, "a");
    writer.writeString(QString("A"), "s");
    const QByteArray data = writer.data();
    EXPECT_EQ(data.mid(kFirstRecordX + 12, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(data.mid(60 + 12, 4), QByteArray("A\0\0\0", 4));
}

TEST(ArchiveLayout, SectionRecordsAndSiblingLinks)
{
    TArchiveSerializer writer(0, "X");
    {
        TArchiveWriteSection section(writer, "sec");
        writer.writeInt(1, "a");
        writer.writeInt(2, "b");
    }
    writer.writeInt(3, "c");
    const QByteArray data = writer.data();

    const int sec = kFirstRecordX;
    const TRecordBytes header(data, sec);
    EXPECT_EQ(header.valueOffset, 0);
    EXPECT_EQ(header.keyOffset, 20);
    EXPECT_EQ(header.key, QByteArray("sec"));
    EXPECT_EQ(U32(data, sec + 8), quint32(kRootX)); // parent
    const int a = sec + 24;
    const int b = a + 16;
    const int c = b + 16;
    EXPECT_EQ(U32(data, sec + 12), quint32(a));
    EXPECT_EQ(U32(data, sec + 16), quint32(b));
    EXPECT_EQ(TRecordBytes(data, a).next, quint32(b));
    EXPECT_EQ(TRecordBytes(data, b).next, 0u);
    EXPECT_EQ(header.next, quint32(c));
    EXPECT_EQ(U32(data, kRootX + 12), quint32(sec));
    EXPECT_EQ(U32(data, kRootX + 16), quint32(c));
    EXPECT_EQ(data.size(), c + 16);
}

TEST(ArchiveLayout, OpeningASectionTwiceContinuesIt)
{
    TArchiveSerializer writer(0, "X");
    {
        TArchiveWriteSection section(writer, "s");
        writer.writeInt(1, "a");
    }
    writer.writeInt(9, "z");
    {
        TArchiveWriteSection section(writer, "s");
        writer.writeInt(2, "b");
    }
    const QByteArray data = writer.data();
    // Root: the section and z; no second section record.
    EXPECT_EQ(TRecordBytes(data, kFirstRecordX).next, quint32(kFirstRecordX + 40));
    EXPECT_EQ(TRecordBytes(data, kFirstRecordX + 40).next, 0u);
    EXPECT_EQ(U32(data, kFirstRecordX + 16), quint32(kFirstRecordX + 56)); // last child is b

    TArchiveDeserializer reader(0, data, false, true);
    TArchiveReadSection section(reader, "s");
    ASSERT_TRUE(section.exists());
    EXPECT_EQ(reader.readInt(0, "a"), 1);
    EXPECT_EQ(reader.readInt(0, "b"), 2);
}

TEST(ArchiveLayout, KeysWithEqualTextAddressOneEntry)
{
    TArchiveSerializer writer(0, "X");
    writer.writeInt(5, TArchiveKey("E", 3));
    TArchiveDeserializer reader(0, writer.data(), false, true);
    EXPECT_EQ(reader.readInt(0, TArchiveKey("E3", 0)), 5);
    EXPECT_EQ(reader.readInt(0, TArchiveKey("E3", 3)), 0);
}

TEST(ArchiveLayout, KeyTextIsCutAtItsLimit)
{
    // A key longer than the format holds is cut, alike for writing and reading.
    const QByteArray longName(300, 'k');
    TArchiveSerializer writer(0, "X");
    writer.writeInt(5, TArchiveKey(longName, 12345));
    writer.writeBytes(QByteArray(10, 'b'), TArchiveKey(longName, 1));
    {
        TArchiveWriteSection section(writer, TArchiveKey(longName, 7));
        writer.writeInt(6, "in");
    }
    const QByteArray data = writer.data();
    const TRecordBytes record(data, kFirstRecordX);
    EXPECT_EQ(record.key.size(), kMaxArchiveKeyText);
    EXPECT_LE(int(record.valueOffset), 255);

    TArchiveDeserializer reader(0, data, false, true);
    EXPECT_EQ(reader.readInt(0, TArchiveKey(longName, 12345)), 5);
    EXPECT_EQ(reader.readBytes({}, TArchiveKey(longName, 1)), QByteArray(10, 'b'));
    TArchiveReadSection section(reader, TArchiveKey(longName, 7));
    EXPECT_TRUE(section.exists());
    EXPECT_EQ(reader.readInt(0, "in"), 6);
}

TEST(ArchiveLayout, BlocksAreLongRecordsFilledOnClose)
{
    TArchiveSerializer writer(0, "X");
    {
        TArchiveWriteBlock block(writer, "blk");
        writer.stream().write("abcdef", 6);
    }
    writer.writeInt(1, "n");
    const QByteArray data = writer.data();
    const TRecordBytes record(data, kFirstRecordX);
    EXPECT_EQ(record.shortLength, 0);
    EXPECT_EQ(record.keyOffset, 12);
    EXPECT_EQ(U32(data, kFirstRecordX + 8), 6u);
    EXPECT_EQ(data.mid(kFirstRecordX + record.valueOffset, 6), QByteArray("abcdef"));

    TArchiveDeserializer reader(0, data, false, true);
    EXPECT_EQ(reader.readBytes({}, "blk"), QByteArray("abcdef"));
    EXPECT_EQ(reader.readInt(0, "n"), 1);
}

TEST(ArchiveLayout, XmlForm)
{
    TArchiveSerializer writer(1, "GlobalObjects");
    {
        TArchiveWriteSection section(writer, "bas");
        writer.writeInt(12, "vol");
    }
    EXPECT_EQ(writer.data(), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n"
                                        "<GlobalObjects>\r\n"
                                        "\t<bas>\r\n"
                                        "\t\t<vol>12</vol>\r\n"
                                        "\t</bas>\r\n"
                                        "</GlobalObjects>\r\n"));
}

TEST(ArchiveLayout, XmlValueTexts)
{
    const struct
    {
        const char* what;
        void (*write)(TArchiveSerializer&);
        QByteArray line;
    } cases[] = {
        {"bool", [](TArchiveSerializer& w) { w.writeBool(true, "v"); }, "<v>1</v>"},
        {"uint8", [](TArchiveSerializer& w) { w.writeBool(255, "v"); }, "<v>255</v>"},
        {"int8", [](TArchiveSerializer& w) { w.writeInt8(-5, "v"); }, "<v>-5</v>"},
        {"uint16", [](TArchiveSerializer& w) { w.writeUInt16(65535, "v"); }, "<v>65535</v>"},
        {"uint32", [](TArchiveSerializer& w) { w.writeUInt32(4294967295u, "v"); }, "<v>4294967295</v>"},
        {"int64", [](TArchiveSerializer& w) { w.writeInt64(-9000000000LL, "v"); }, "<v>-9000000000</v>"},
        {"uint64", [](TArchiveSerializer& w) { w.writeUInt64(18446744073709551615ULL, "v"); },
         "<v>18446744073709551615</v>"},
        {"float", [](TArchiveSerializer& w) { w.writeFloat(1.0f, "v"); }, "<v>AACAPw==</v>"},
        {"double", [](TArchiveSerializer& w) { w.writeDouble(1.0, "v"); }, "<v>AAAAAAAA8D8=</v>"},
        {"bytes", [](TArchiveSerializer& w) { w.writeBytes("abc", "v"); }, "<v>YWJj</v>"},
        {"extra", [](TArchiveSerializer& w) { w.writeInt(1, TArchiveKey("E", 3)); }, "<E-3>1</E-3>"},
        {"two names", [](TArchiveSerializer& w) { w.writeInt(1, "Tracks:tr"); }, "<Tracks>1</Tracks>"},
        {"plain text", [](TArchiveSerializer& w) { w.writeCString("a b", "v"); }, "<v>a b</v>"},
        {"TAB", [](TArchiveSerializer& w) { w.writeCString("a\tb", "v"); }, "<v><![CDATA[a\tb]]></v>"},
        {"byte above 127", [](TArchiveSerializer& w) { w.writeCString("\xC3\xA9", "v"); },
         "<v><![CDATA[\xC3\xA9]]></v>"},
        // Markup in a value must not reach the element tree.
        {"markup", [](TArchiveSerializer& w) { w.writeCString("</v><x>", "v"); }, "<v><![CDATA[</v><x>]]></v>"},
        {"ampersand", [](TArchiveSerializer& w) { w.writeCString("a&b", "v"); }, "<v><![CDATA[a&b]]></v>"},
        {"CDATA end", [](TArchiveSerializer& w) { w.writeCString("a]]></v>", "v"); },
         "<v><![CDATA[a]]]]><![CDATA[></v>]]></v>"},
        {"QString", [](TArchiveSerializer& w) { w.writeString(QString::fromUtf8("\xC3\xA9t\xC3\xA9"), "v"); },
         "<v><![CDATA[\xC3\xA9t\xC3\xA9]]></v>"},
        {"plain QString", [](TArchiveSerializer& w) { w.writeString(QString("x"), "v"); }, "<v><![CDATA[x]]></v>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TArchiveSerializer writer(1, "A");
        c.write(writer);
        const QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<A>\r\n\t" + c.line + "\r\n</A>\r\n";
        EXPECT_EQ(writer.data(), expected);
    }
}

TEST(ArchiveLayout, NullTextsWriteNothing)
{
    for (int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "X");
        writer.writeCString(static_cast<const char*>(nullptr), "a");
        writer.writeString(static_cast<const char16_t*>(nullptr), "b");
        writer.finish();
        EXPECT_TRUE(writer.isEmpty()) << mode;
    }
}

TEST(ArchiveLayout, NothingIsAddedAfterFinish)
{
    for (int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "X");
        writer.writeInt(1, "a");
        const QByteArray before = writer.data();
        writer.writeInt(2, "b");
        {
            TArchiveWriteSection section(writer, "s");
            writer.writeInt(3, "c");
        }
        EXPECT_EQ(writer.data(), before) << mode;
    }
}

} // namespace
