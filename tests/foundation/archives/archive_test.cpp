// Writing and reading archives in both forms.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/crc32.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

class ArchiveRoundTrip : public ::testing::TestWithParam<int>
{
protected:
    int mode() const { return GetParam(); }
    TArchiveDeserializer read(TArchiveSerializer& writer) { return TArchiveDeserializer(mode(), writer.data(), false, true); }
};

INSTANTIATE_TEST_SUITE_P(BothForms, ArchiveRoundTrip, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Xml" : "Binary"; });

TEST_P(ArchiveRoundTrip, TypedValues)
{
    const QUuid id = QUuid::createUuid();
    const QString text = QString::fromUtf8("Zoë – 音 \xF0\x9F\x8E\xB5");
    TArchiveSerializer writer(mode(), "Types");
    writer.writeBool(true, "b");
    writer.writeBool(200, "u8");
    writer.writeInt8(-100, "i8");
    writer.writeInt16(-30000, "i16");
    writer.writeUInt16(60000, "u16");
    writer.writeInt(-2000000000, "i32");
    writer.writeUInt32(4000000000u, "u32");
    writer.writeInt64(std::numeric_limits<qint64>::min(), "i64");
    writer.writeUInt64(std::numeric_limits<quint64>::max(), "u64");
    writer.writeFloat(-1.25e-3f, "f");
    writer.writeDouble(M_PI, "d");
    writer.writeDouble(std::numeric_limits<double>::quiet_NaN(), "nan");
    writer.writeCString("8-bit text", "c");
    writer.writeString(text, "s");
    writer.writeString(u"from a pointer", "p");
    writer.writeBytes(QByteArray("\0\x01\xFF binary", 10), "y");
    writer.writeUuid(id, "id");
    writer.writeRaw("raw!", 4, "r");

    TArchiveDeserializer reader = read(writer);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.archiveName(), QByteArray("Types"));
    EXPECT_EQ(reader.hasTextValues(), mode() == 1);
    EXPECT_TRUE(reader.readBool(false, "b"));
    EXPECT_EQ(reader.readUInt8(0, "u8"), 200);
    EXPECT_EQ(reader.readInt8(0, "i8"), -100);
    EXPECT_EQ(reader.readInt16(0, "i16"), -30000);
    EXPECT_EQ(reader.readUInt16(0, "u16"), 60000);
    EXPECT_EQ(reader.readInt(0, "i32"), -2000000000);
    EXPECT_EQ(reader.readUInt32(0, "u32"), 4000000000u);
    EXPECT_EQ(reader.readInt64(0, "i64"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(reader.readUInt64(0, "u64"), std::numeric_limits<quint64>::max());
    EXPECT_EQ(reader.readFloat(0, "f"), -1.25e-3f);
    EXPECT_EQ(reader.readDouble(0, "d"), M_PI);
    EXPECT_TRUE(std::isnan(reader.readDouble(0, "nan")));
    EXPECT_EQ(reader.readCString("", "c"), QByteArray("8-bit text"));
    EXPECT_EQ(reader.readString({}, "s"), text);
    EXPECT_EQ(reader.readString({}, "p"), QString("from a pointer"));
    EXPECT_EQ(reader.readBytes({}, "y"), QByteArray("\0\x01\xFF binary", 10));
    EXPECT_EQ(reader.readUuid({}, "id"), id);
    char raw[8] = "-------";
    EXPECT_EQ(reader.readRaw(raw, 6, "r"), 6u);
    EXPECT_EQ(QByteArray(raw), QByteArray("raw!---"));
    EXPECT_EQ(reader.valueSize("y"), 10);
    EXPECT_EQ(reader.valueSize("absent"), 0);
}

TEST_P(ArchiveRoundTrip, AbsentKeysGiveTheDefault)
{
    TArchiveSerializer writer(mode(), "A");
    writer.writeInt(1, "there");
    TArchiveDeserializer reader = read(writer);
    EXPECT_EQ(reader.readInt(42, "absent"), 42);
    EXPECT_EQ(reader.readDouble(2.5, "absent"), 2.5);
    EXPECT_EQ(reader.readString("def", "absent"), QString("def"));
    EXPECT_EQ(reader.readCString("def", "absent"), QByteArray("def"));
    EXPECT_EQ(reader.readBytes("def", "absent"), QByteArray("def"));
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(reader.readUuid(id, "absent"), id);
    EXPECT_EQ(reader.readPath(TPath("C:\\x"), "absent"), TPath("C:\\x"));
    EXPECT_FALSE(reader.hasKey("absent"));
    EXPECT_TRUE(reader.hasKey("there"));
    // A key in another section is absent here.
    EXPECT_EQ(reader.readInt(5, TArchiveKey("there", 1)), 5);
}

TEST_P(ArchiveRoundTrip, EmptyBytesReadAsTheDefault)
{
    TArchiveSerializer writer(mode(), "A");
    writer.writeBytes(QByteArray(), "empty");
    TArchiveDeserializer reader = read(writer);
    EXPECT_EQ(reader.readBytes("def", "empty"), QByteArray("def"));
}

TEST_P(ArchiveRoundTrip, OrderOfReadingDoesNotMatter)
{
    TArchiveSerializer writer(mode(), "A");
    for (int i = 0; i < 10; ++i)
        writer.writeInt(i * 10, TArchiveKey("v", i));
    TArchiveDeserializer reader = read(writer);
    for (int i : {9, 0, 5, 4, 4, 1, 8, 2, 7, 3, 6})
        EXPECT_EQ(reader.readInt(-1, TArchiveKey("v", i)), i * 10) << i;
}

TEST_P(ArchiveRoundTrip, SameKeyReadsBackInWritingOrder)
{
    TArchiveSerializer writer(mode(), "A");
    writer.writeInt(1, "a");
    writer.writeInt(7, "other");
    writer.writeInt(2, "a");
    writer.writeInt(3, "a");
    TArchiveDeserializer reader = read(writer);
    EXPECT_EQ(reader.readInt(0, "a"), 1);
    EXPECT_EQ(reader.readInt(0, "a"), 2);
    EXPECT_EQ(reader.readInt(0, "a"), 3);
    // Then the lookup wraps around to the first one.
    EXPECT_EQ(reader.readInt(0, "a"), 1);
}

TEST_P(ArchiveRoundTrip, NestedSections)
{
    TArchiveSerializer writer(mode(), "A");
    writer.writeInt(1, "v");
    {
        TArchiveWriteSection outer(writer, "out");
        writer.writeInt(2, "v");
        {
            TArchiveWriteSection inner(writer, TArchiveKey("in", 4));
            writer.writeInt(3, "v");
        }
        writer.writeInt(4, "w");
    }
    writer.writeInt(5, "w");
    TArchiveDeserializer reader = read(writer);
    EXPECT_EQ(reader.readInt(0, "v"), 1);
    {
        TArchiveReadSection outer(reader, "out");
        ASSERT_TRUE(outer.exists());
        EXPECT_EQ(reader.openReadSections(), 1);
        {
            TArchiveReadSection inner(reader, TArchiveKey("in", 4));
            ASSERT_TRUE(inner.exists());
            EXPECT_EQ(reader.readInt(0, "v"), 3);
            EXPECT_EQ(reader.readInt(0, "w"), 0);
        }
        EXPECT_EQ(reader.readInt(0, "v"), 2);
        EXPECT_EQ(reader.readInt(0, "w"), 4);
    }
    EXPECT_EQ(reader.openReadSections(), 0);
    EXPECT_EQ(reader.readInt(0, "w"), 5);
}

TEST_P(ArchiveRoundTrip, AbsentSectionLeavesTheCurrentOne)
{
    TArchiveSerializer writer(mode(), "A");
    {
        TArchiveWriteSection s(writer, "s");
        writer.writeInt(1, "in");
    }
    writer.writeInt(2, "top");
    TArchiveDeserializer reader = read(writer);
    TArchiveReadSection s(reader, "s");
    const qint32 current = reader.currentSection();
    EXPECT_FALSE(reader.enterSection("absent"));
    EXPECT_EQ(reader.currentSection(), current);
    TArchiveReadSection absent(reader, "absent");
    EXPECT_FALSE(absent.exists());
    // Reads inside an absent section look in the enclosing one.
    EXPECT_EQ(reader.readInt(0, "in"), 1);
}

TEST_P(ArchiveRoundTrip, SectionsOpenedTwiceAreOne)
{
    TArchiveSerializer writer(mode(), "A");
    {
        TArchiveWriteSection s(writer, "s");
        writer.writeInt(1, "a");
    }
    {
        TArchiveWriteSection s(writer, "s");
        writer.writeInt(2, "b");
    }
    TArchiveDeserializer reader = read(writer);
    TArchiveReadSection s(reader, "s");
    EXPECT_EQ(reader.readInt(0, "a"), 1);
    EXPECT_EQ(reader.readInt(0, "b"), 2);
}

TEST_P(ArchiveRoundTrip, PathsStartAtTheRoot)
{
    TArchiveSerializer writer(mode(), "A");
    {
        TArchiveWriteSection elsewhere(writer, "elsewhere");
        {
            TArchiveWriteSection path(writer, TArchiveKey("/ first / second", 2));
            writer.writeInt(1, "v");
        }
        // Closing the path returns to the section that was current before.
        writer.writeInt(2, "w");
    }
    TArchiveDeserializer reader = read(writer);
    {
        TArchiveReadSection first(reader, "first");
        ASSERT_TRUE(first.exists());
        TArchiveReadSection second(reader, TArchiveKey("second", 2));
        ASSERT_TRUE(second.exists());
        EXPECT_EQ(reader.readInt(0, "v"), 1);
    }
    {
        TArchiveReadSection elsewhere(reader, "elsewhere");
        EXPECT_EQ(reader.readInt(0, "w"), 2);
        // A path from inside another section also starts at the root.
        TArchiveReadSection path(reader, TArchiveKey("/first/second", 2));
        ASSERT_TRUE(path.exists());
        EXPECT_EQ(reader.readInt(0, "v"), 1);
    }
    const qint32 root = reader.currentSection();
    EXPECT_FALSE(reader.enterSection("/first/absent"));
    EXPECT_EQ(reader.currentSection(), root);
    // Without a leading "/" the path starts at the current section.
    EXPECT_TRUE(reader.enterSection(TArchiveKey("first/second", 2)));
    EXPECT_EQ(reader.readInt(0, "v"), 1);
}

TEST(ArchiveSections, XmlPathsBecomeOneElementPerName)
{
    TArchiveSerializer writer(1, "A");
    {
        TArchiveWriteSection outer(writer, "out");
        {
            TArchiveWriteSection path(writer, TArchiveKey("/p/q", 2));
            writer.writeInt(1, "v");
        }
        {
            TArchiveWriteSection path(writer, "r/s");
            writer.writeInt(2, "w");
        }
        writer.writeInt(3, "x");
    }
    EXPECT_EQ(writer.data(), QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<A>\r\n"
                                        "\t<out>\r\n\t</out>\r\n"
                                        "\t<p>\r\n\t\t<q-2>\r\n\t\t\t<v>1</v>\r\n\t\t</q-2>\r\n\t</p>\r\n"
                                        "\t<out>\r\n"
                                        "\t\t<r>\r\n\t\t\t<s>\r\n\t\t\t\t<w>2</w>\r\n\t\t\t</s>\r\n\t\t</r>\r\n"
                                        "\t\t<x>3</x>\r\n"
                                        "\t</out>\r\n</A>\r\n"));
}

TEST(ArchiveSections, XmlElementNamedByAPathClosesAllOfIt)
{
    // A text from elsewhere may name an element by a path.
    TArchiveDeserializer reader(1, QByteArray("<A><a/b><v>1</v></a/b><w>2</w></A>"), false, true);
    EXPECT_EQ(reader.readInt(0, "w"), 2);
    TArchiveReadSection path(reader, "a/b");
    ASSERT_TRUE(path.exists());
    EXPECT_EQ(reader.readInt(0, "v"), 1);
}

TEST(ArchiveSections, SectionKeyAndValueKeyDoNotMix)
{
    TArchiveSerializer writer(0, "A");
    writer.writeInt(5, "k");
    {
        TArchiveWriteSection s(writer, "k");
        writer.writeInt(6, "in");
    }
    TArchiveDeserializer reader(0, writer.data(), false, true);
    EXPECT_EQ(reader.readInt(0, "k"), 5);
    TArchiveReadSection s(reader, "k");
    ASSERT_TRUE(s.exists());
    EXPECT_EQ(reader.readInt(0, "in"), 6);
}

TEST(ArchiveCursor, NestedLoopKeepsTheCallersPlace)
{
    TArchiveSerializer writer(0, "A");
    for (int i = 0; i < 3; ++i)
        writer.writeInt(i, "item");
    TArchiveDeserializer reader(0, writer.data(), false, true);
    EXPECT_EQ(reader.readInt(-1, "item"), 0);
    {
        TArchiveCursor keep(reader);
        EXPECT_EQ(reader.readInt(-1, "item"), 1);
        EXPECT_EQ(reader.readInt(-1, "item"), 2);
    }
    EXPECT_EQ(reader.readInt(-1, "item"), 1);
}

TEST(ArchiveXmlValues, TextIsConvertedOnReading)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<A>\r\n"
                           "\t<i>12</i>\r\n\t<f>0</f>\r\n\t<t>7</t>\r\n\t<big>256</big>\r\n\t<word>abc</word>\r\n"
                           "\t<c><![CDATA[x<y]]></c>\r\n\t<u>4294967295</u>\r\n\t<neg>-1</neg>\r\n"
                           "\t<e></e>\r\n</A>\r\n";
    TArchiveDeserializer reader(1, xml, false, true);
    EXPECT_EQ(reader.readInt(0, "i"), 12);
    EXPECT_FALSE(reader.readBool(true, "f"));
    EXPECT_TRUE(reader.readBool(false, "t"));
    EXPECT_TRUE(reader.readBool(false, "big"));
    EXPECT_EQ(reader.readInt(5, "word"), 0);
    EXPECT_EQ(reader.readCString("", "c"), QByteArray("x<y"));
    EXPECT_EQ(reader.readUInt32(0, "u"), 4294967295u);
    EXPECT_EQ(reader.readUInt64(0, "neg"), std::numeric_limits<quint64>::max());
    // An empty element is no record.
    EXPECT_EQ(reader.readInt(9, "e"), 9);
    EXPECT_FALSE(reader.hasKey("e"));
}

TEST(ArchiveXmlValues, ControlCharactersAreLost)
{
    TArchiveSerializer writer(1, "A");
    writer.writeCString("a\tb\r\nc\x01", "c");
    writer.writeString(QString("x\ty\nz"), "s");
    writer.writeCString("", "empty");
    TArchiveDeserializer reader(1, writer.data(), false, true);
    EXPECT_EQ(reader.readCString("", "c"), QByteArray("abc\x01"));
    EXPECT_EQ(reader.readString({}, "s"), QString("xyz"));
    EXPECT_EQ(reader.readCString("def", "empty"), QByteArray("def"));
}

TEST(ArchiveXmlValues, MarkupInValuesKeepsTheTree)
{
    const QByteArray hostile[] = {
        "</v><injected>1</injected><v>",
        "a]]></v><injected>1</injected><v>",
        "<![CDATA[", "&amp;", "]]>", "<", ">",
    };
    for (const QByteArray& value : hostile) {
        TArchiveSerializer writer(1, "A");
        {
            TArchiveWriteSection s(writer, "s");
            writer.writeCString(value, "v");
            writer.writeString(QString::fromUtf8(value), "w");
        }
        writer.writeInt(1, "after");
        TArchiveDeserializer reader(1, writer.data(), false, true);
        SCOPED_TRACE(value.constData());
        EXPECT_FALSE(reader.hasKey("injected"));
        EXPECT_EQ(reader.readInt(0, "after"), 1);
        TArchiveReadSection s(reader, "s");
        ASSERT_TRUE(s.exists());
        EXPECT_FALSE(reader.hasKey("injected"));
        EXPECT_FALSE(reader.hasKey("after"));
        // Only a value holding "]]>" cannot come back unchanged; an 8-bit
        // text holding a CDATA opening is unwrapped once more on reading.
        if (!value.contains("]]>")) {
            if (!value.contains("<![CDATA[")) {
                EXPECT_EQ(reader.readCString("", "v"), value);
            }
            EXPECT_EQ(reader.readString({}, "w"), QString::fromUtf8(value));
        }
    }
}

TEST(ArchiveKeys, TwoNamesInOne)
{
    for (int mode : {0, 1}) {
        TArchiveSerializer writer(mode, "A");
        {
            TArchiveWriteSection s(writer, "Tracks:tr");
            writer.writeInt(3, "Count:cnt");
        }
        TArchiveDeserializer reader(mode, writer.data(), false, true);
        EXPECT_EQ(reader.keyName("Tracks:tr"), QByteArray(mode == 1 ? "Tracks" : "tr"));
        TArchiveReadSection s(reader, "Tracks:tr");
        ASSERT_TRUE(s.exists()) << mode;
        EXPECT_EQ(reader.readInt(0, "Count:cnt"), 3) << mode;
        // The binary archive knows the short name, the XML one the long name.
        EXPECT_EQ(reader.readInt(0, mode == 1 ? "Count" : "cnt"), 3) << mode;
    }
}

TEST(ArchiveLegacyReads, NewerKeyFirstThenOlderForms)
{
    TArchiveSerializer writer(0, "A");
    writer.writeCString(QString::fromUtf8("Zoë").toUtf8(), "old");
    writer.writeCString(QString::fromUtf8("Zoë").toLatin1(), "lat");
    writer.writeString(QString("new"), "both");
    writer.writeCString("legacy", "bothOld");
    writer.writeCString("C:/Audio/a.wav", "oldPath");
    TArchiveDeserializer reader(0, writer.data(), false, true);

    EXPECT_EQ(reader.readStringOrLegacy("d", "absent", "old"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(reader.readStringOrLegacy("d", "both", "bothOld"), QString("new"));
    EXPECT_EQ(reader.readStringOrLegacy("d", "absent", "absentToo"), QString("d"));
    EXPECT_EQ(reader.readStringWithLegacyKeys("d", "both", "old", "lat"), QString("new"));
    EXPECT_EQ(reader.readStringWithLegacyKeys("d", "absent", "old", "lat"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(reader.readStringWithLegacyKeys("d", "absent", "absent2", "absent3"), QString("d"));
    EXPECT_EQ(reader.readUtf8OrLatin1("lat", "old"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(reader.readUtf8OrLatin1("lat", "absent"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(reader.readUtf8OrLatin1("absent", "absent2"), QString());
    EXPECT_EQ(reader.readPathOrLegacy(TPath("D:\\x"), "absent", "oldPath"), TPath("C:\\Audio\\a.wav"));
    EXPECT_EQ(reader.readPathOrLegacy(TPath("D:\\x"), "absent", "absent2"), TPath("D:\\x"));
}

TEST(ArchiveReads, WrongWidthStaysInsideTheRecord)
{
    TArchiveSerializer writer(0, "A");
    writer.writeBool(true, "b");
    writer.writeInt16(-2, "s");
    writer.writeBytes("12345", "five");
    TArchiveDeserializer reader(0, writer.data(), false, true);
    // Bytes beyond the record are not read: a bool read as a double or an
    // int holds only its own byte.
    EXPECT_EQ(reader.readInt(0, "b"), 1);
    EXPECT_EQ(reader.readInt64(0, "s"), 0xFFFE);
    // A value of the wrong size is no id.
    const QUuid fallback = QUuid::createUuid();
    EXPECT_EQ(reader.readUuid(fallback, "five"), fallback);
}

TEST(ArchiveReads, PathsHaveBackslashes)
{
    TArchiveSerializer writer(0, "A");
    writer.writeString(QString("C:/Audio/take 1.wav"), "p");
    TArchiveDeserializer reader(0, writer.data(), false, true);
    EXPECT_EQ(reader.readPath({}, "p").text(), QString("C:\\Audio\\take 1.wav"));
}

TEST(ArchiveReader, WithoutDataEveryReadGivesItsDefault)
{
    TArchiveDeserializer reader(0, false);
    EXPECT_FALSE(reader.hasData());
    EXPECT_FALSE(reader.valid());
    EXPECT_EQ(reader.readInt(3, "a"), 3);
    EXPECT_EQ(reader.readString("s", "a"), QString("s"));
    EXPECT_FALSE(reader.hasKey("a"));
    EXPECT_FALSE(reader.enterSection("a"));
    char raw[2] = {'x', 'y'};
    reader.readRaw(raw, 2, "a");
    EXPECT_EQ(raw[0], 'x');
}

// A writer on a machine of the other byte order: every number in the
// headers and values is reversed, strings and blocks are not.
QByteArray ToForeignOrder(const QByteArray& data, const QList<int>& numbers32)
{
    QByteArray out = data;
    auto swap32 = [&out](int at) { std::reverse(out.begin() + at, out.begin() + at + 4); };
    out.replace(0, 4, QByteArray("\0\0EL", 4));
    for (int at : numbers32)
        swap32(at);
    quint32 crc = Crc32(out.constData() + 12, out.size() - 12);
    std::memcpy(out.data() + 4, &crc, 4);
    swap32(4);
    swap32(8);
    return out;
}

TEST(ArchiveReader, ForeignByteOrder)
{
    TArchiveSerializer writer(0, "X");
    {
        TArchiveWriteSection s(writer, "s");
        writer.writeInt(0x01020304, "v");
        writer.writeCString("text", "c");
    }
    const QByteArray data = writer.data();
    // Root at 16; section at 44 (key "s"); value at 68; string at 84.
    const int root = 16, section = 44, value = 68, text = 84;
    const QByteArray foreign = ToForeignOrder(
        data, {root + 12, root + 16, section + 8, section + 12, section + 16, value, value + 12, section, text});
    TArchiveDeserializer reader(0, foreign, false, true);
    ASSERT_TRUE(reader.valid());
    TArchiveReadSection s(reader, "s");
    ASSERT_TRUE(s.exists());
    EXPECT_EQ(reader.readInt(0, "v"), 0x01020304);
    EXPECT_EQ(reader.readCString("", "c"), QByteArray("text"));
    // The caller's bytes are left as they were.
    EXPECT_EQ(foreign.left(4), QByteArray("\0\0EL", 4));
}

TEST(ArchiveSecondary, ScopesActOnBothArchives)
{
    TArchiveSerializer writer(0, "Main");
    writer.setSecondary(new TArchiveSerializer(0, "Anc"));
    {
        TArchiveWriteSection s(writer, "s");
        writer.writeInt(1, "main");
        writer.secondary()->writeInt(2, "anc");
    }
    writer.writeInt(3, "top");
    TArchiveDeserializer reader(0, writer.data(), false, true);
    reader.setSecondary(new TArchiveDeserializer(0, writer.secondary()->data(), false, true));
    {
        TArchiveReadSection s(reader, "s");
        EXPECT_TRUE(s.exists());
        EXPECT_TRUE(s.secondaryExists());
        EXPECT_EQ(reader.readInt(0, "main"), 1);
        EXPECT_EQ(reader.secondary()->readInt(0, "anc"), 2);
    }
    EXPECT_EQ(reader.readInt(0, "top"), 3);
    EXPECT_EQ(reader.secondary()->readInt(0, "anc"), 0);
}

TEST(ArchiveScopes, StackStartsWithOneEmptyEntry)
{
    TArchiveSerializer writer(0, "A");
    ASSERT_EQ(writer.scopeStack().size(), 1u);
    EXPECT_TRUE(writer.scope().isEmpty());
}

} // namespace

namespace {

// The lookup rules, played on a plain list: after the cursor, then once
// around from the first entry; a found value becomes the cursor.
struct TLookupModel
{
    struct TEntry
    {
        int key;
        bool isSection;
        int value;
    };

    int find(int key, bool section) const
    {
        const int n = int(entries.size());
        for (int j = cursor + 1; j < n; ++j)
            if (entries[size_t(j)].key == key && entries[size_t(j)].isSection == section)
                return j;
        for (int j = 0; j <= cursor && j < n; ++j)
            if (entries[size_t(j)].key == key && entries[size_t(j)].isSection == section)
                return j;
        return -1;
    }
    int readInt(int key)
    {
        const int j = find(key, false);
        cursor = j;
        return j < 0 ? -1 : entries[size_t(j)].value;
    }

    std::vector<TEntry> entries;
    int cursor = -1;
};

TEST(ArchiveLongSections, LookupsFollowTheCursorRules)
{
    // Long enough for the reader to index the section, with repeated keys,
    // and sections and values sharing keys.
    std::mt19937 random(17);
    TLookupModel model;
    TArchiveSerializer writer(0, "A");
    for (int i = 0; i < 400; ++i) {
        const int key = int(random() % 23);
        if (random() % 8 == 0) {
            TArchiveWriteSection section(writer, TArchiveKey("k", key));
            writer.writeInt(key, "inner");
            model.entries.push_back({key, true, 0});
        } else {
            writer.writeInt(i, TArchiveKey("k", key));
            model.entries.push_back({key, false, i});
        }
    }
    // Sections of one key are one section: only the first record counts.
    TArchiveDeserializer reader(0, writer.data(), false, true);
    for (int step = 0; step < 5000; ++step) {
        const int key = int(random() % 25);
        switch (random() % 4) {
        case 0: {
            TArchiveReadSection section(reader, TArchiveKey("k", key));
            ASSERT_EQ(section.exists(), model.find(key, true) >= 0) << step;
            if (section.exists()) {
                ASSERT_EQ(reader.readInt(-1, "inner"), key);
            }
            break;
        }
        case 1:
            ASSERT_EQ(reader.hasKey(TArchiveKey("k", key)),
                      model.find(key, false) >= 0 || model.find(key, true) >= 0)
                << step;
            break;
        default:
            ASSERT_EQ(reader.readInt(-1, TArchiveKey("k", key)), model.readInt(key)) << "step " << step;
        }
    }
}

TEST(ArchiveLongSections, ManySectionsOpenAndReadInOrder)
{
    constexpr int kCount = 3000;
    TArchiveSerializer writer(0, "A");
    for (int i = 0; i < kCount; ++i) {
        TArchiveWriteSection section(writer, TArchiveKey("it", i));
        writer.writeInt(i, "v");
    }
    // Reopening an early one continues it.
    {
        TArchiveWriteSection section(writer, TArchiveKey("it", 5));
        writer.writeInt(-5, "w");
    }
    TArchiveDeserializer reader(0, writer.data(), false, true);
    for (int i = 0; i < kCount; ++i) {
        TArchiveReadSection section(reader, TArchiveKey("it", i));
        ASSERT_TRUE(section.exists()) << i;
        ASSERT_EQ(reader.readInt(-1, "v"), i);
    }
    TArchiveReadSection section(reader, TArchiveKey("it", 5));
    EXPECT_EQ(reader.readInt(0, "w"), -5);
}

} // namespace
