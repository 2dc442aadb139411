// Damaged and crafted archives: every read stays inside the data, and a
// damaged archive reads as defaults or raises the damaged-file message.
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"
#include "foundation/files/crc32.h"
#include "foundation/system/exception.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <QtCore/QUuid>

#include <bit>
#include <cstring>
#include <functional>
#include <random>

namespace {

const QString kDamaged = "The file is damaged (or it is of the wrong format).";

QByteArray SampleArchive(int mode = 0)
{
    TArchiveSerializer writer(mode, "Sample");
    writer.writeInt(7, "i");
    writer.writeDouble(2.5, "d");
    writer.writeCString("eight bit", "c");
    writer.writeString(QString("sixteen bit"), "s");
    writer.writeBytes(QByteArray(300, 'L'), "long");
    {
        TArchiveWriteSection a(writer, "sec");
        writer.writeBool(true, "b");
        writer.writeInt64(-5, "l");
        {
            TArchiveWriteSection b(writer, TArchiveKey("deep", 2));
            writer.writeString(QString("inner"), "s");
            writer.writeUuid(QUuid("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}"), "id");
        }
        writer.writeInt16(3, "h");
    }
    writer.writeFloat(1.5f, "f");
    return writer.data();
}

// Reads every field the sample holds and some it does not. The values are
// not checked: on damaged data any value may come back, but never a read
// outside the data (the sanitizer build checks that).
quint64 ReadEverything(TArchiveDeserializer& reader)
{
    // Unsigned, and floating values by their bits: any garbage adds up
    // without overflow.
    quint64 sink = 0;
    for (int pass = 0; pass < 2; ++pass) {
        sink += reader.readInt(0, "i");
        sink += std::bit_cast<quint64>(reader.readDouble(0, "d"));
        sink += reader.readCString("", "c").size();
        sink += reader.readString({}, "s").size();
        sink += reader.readBytes({}, "long").size();
        sink += reader.valueSize("long");
        sink += std::bit_cast<quint32>(reader.readFloat(0, "f"));
        sink += reader.readInt(0, "absent");
        char raw[16];
        reader.readRaw(raw, sizeof raw, "c");
        TArchiveReadSection a(reader, "sec");
        sink += reader.readBool(false, "b");
        sink += reader.readInt64(0, "l");
        sink += reader.readInt16(0, "h");
        {
            TArchiveReadSection b(reader, TArchiveKey("deep", 2));
            sink += reader.readString({}, "s").size();
            sink += reader.readUuid({}, "id").isNull();
            sink += reader.readPath({}, "s").size();
        }
        TArchiveReadSection path(reader, TArchiveKey("/sec/deep", 2));
        sink += reader.hasKey("id");
    }
    return sink;
}

void FixChecksum(QByteArray& data)
{
    if (data.size() < 12)
        return;
    const quint32 crc = Crc32(data.constData() + 12, data.size() - 12);
    std::memcpy(data.data() + 4, &crc, 4);
}

void Put32(QByteArray& data, int offset, quint32 value)
{
    ASSERT_TRUE(offset >= 0 && offset + 4 <= data.size());
    std::memcpy(data.data() + offset, &value, 4);
}

quint32 Get32(const QByteArray& data, int offset)
{
    quint32 value = 0;
    if (offset >= 0 && offset + 4 <= data.size())
        std::memcpy(&value, data.constData() + offset, 4);
    return value;
}

// Offsets in the sample (archive name "Sample": root at 20).
constexpr int kRoot = 20;
int FirstChild(const QByteArray& data, int section)
{
    return int(Get32(data, section + 12));
}

TEST(DamagedArchive, SampleReadsBack)
{
    TLogCapture quiet;
    const QByteArray data = SampleArchive();
    TArchiveDeserializer reader(0, data, false, true);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.readInt(0, "i"), 7);
    EXPECT_EQ(reader.readBytes({}, "long"), QByteArray(300, 'L'));
    ReadEverything(reader);
}

TEST(DamagedArchive, TruncatedAtEveryLength)
{
    TLogCapture quiet;
    const QByteArray data = SampleArchive();
    for (qsizetype n = 0; n < data.size(); ++n) {
        SCOPED_TRACE(n);
        const QByteArray cut = data.left(n);
        TArchiveDeserializer reader(0, cut, false, false);
        EXPECT_FALSE(reader.valid());
        EXPECT_FALSE(reader.hasData());
        EXPECT_EQ(reader.readInt(-1, "i"), -1);
        ReadEverything(reader);
        try {
            TArchiveDeserializer reporting(0, cut, false, true);
            ADD_FAILURE() << "no exception";
        } catch (const TException& e) {
            EXPECT_EQ(e.message, kDamaged);
            EXPECT_EQ(e.code, 0);
        }
    }
}

TEST(DamagedArchive, EveryFlippedByteFailsTheChecksum)
{
    TLogCapture quiet;
    const QByteArray data = SampleArchive();
    for (qsizetype at = 12; at < data.size(); ++at) {
        SCOPED_TRACE(at);
        QByteArray flipped = data;
        flipped[at] = char(flipped[at] ^ 0x5A);
        EXPECT_THROW(TArchiveDeserializer(0, flipped, false, true), TException);
        // Without reporting, the records stay readable but the archive is not valid.
        TArchiveDeserializer reader(0, flipped, false, false);
        EXPECT_FALSE(reader.valid());
        ReadEverything(reader);
    }
}

TEST(DamagedArchive, EveryFlippedByteWithAMatchingChecksumStaysInside)
{
    // A checksum is no protection against a crafted file.
    TLogCapture quiet;
    const QByteArray data = SampleArchive();
    for (qsizetype at = 0; at < data.size(); ++at) {
        for (const char mask : {char(0x01), char(0x80), char(0xFF)}) {
            SCOPED_TRACE(at);
            QByteArray flipped = data;
            flipped[at] = char(flipped[at] ^ mask);
            FixChecksum(flipped);
            TArchiveDeserializer reader(0, flipped, false, false);
            ReadEverything(reader);
        }
    }
}

TEST(DamagedArchive, CraftedStructures)
{
    TLogCapture quiet;
    const QByteArray sample = SampleArchive();
    const int first = FirstChild(sample, kRoot); // "i", an int
    const int second = int(Get32(sample, first)); // "d", a double
    const struct
    {
        const char* what;
        std::function<void(QByteArray&)> damage;
        bool valid; // the head and the root survive
    } cases[] = {
        {"recorded size past the data", [](QByteArray& d) { Put32(d, 8, quint32(d.size() + 4)); }, false},
        {"recorded size below the head", [](QByteArray& d) { Put32(d, 8, 12); }, false},
        {"name without NUL", [](QByteArray& d) { d.replace(12, 8, QByteArray(8, 'N')); d.truncate(20); Put32(d, 8, 20); }, false},
        {"root key inside its header", [](QByteArray& d) { d[kRoot + 6] = 10; }, false},
        {"root is a value", [](QByteArray& d) { d[kRoot + 5] = 30; }, false},
        {"first child past the end", [](QByteArray& d) { Put32(d, kRoot + 12, 0xFFFFFFF0u); }, true},
        {"first child unaligned", [](QByteArray& d) { Put32(d, kRoot + 12, 45); }, true},
        {"first child inside the head", [](QByteArray& d) { Put32(d, kRoot + 12, 4); }, true},
        {"sibling past the end", [first](QByteArray& d) { Put32(d, first, 0x7FFFFFFCu); }, true},
        {"sibling to itself", [first](QByteArray& d) { Put32(d, first, quint32(first)); }, true},
        {"sibling back to the first", [second](QByteArray& d) { Put32(d, second, quint32(FirstChild(d, kRoot))); }, true},
        {"long length past the end", [](QByteArray& d) {
             // "long" is the fifth record of the root.
             int at = FirstChild(d, kRoot);
             for (int i = 0; i < 4; ++i)
                 at = int(Get32(d, at));
             Put32(d, at + 8, 0x7FFFFFFFu);
         }, true},
        {"value offset past the end", [first](QByteArray& d) { d[first + 5] = char(255); d[first + 4] = char(255); }, true},
        {"value before its key", [first](QByteArray& d) { d[first + 5] = 4; }, true},
        {"key offset past the end", [first](QByteArray& d) { d[first + 6] = char(255); }, true},
        {"key offset inside the header", [first](QByteArray& d) { d[first + 6] = 2; }, true},
        {"section child is the section", [](QByteArray& d) {
             const int sec = [&d] {
                 int at = FirstChild(d, kRoot);
                 for (int i = 0; i < 5; ++i)
                     at = int(Get32(d, at));
                 return at;
             }();
             Put32(d, sec + 12, quint32(sec));
         }, true},
        {"all offsets 0xFF", [](QByteArray& d) { std::memset(d.data() + kRoot + 20 + 8, 0xFF, size_t(d.size() - kRoot - 28)); },
         true},
        {"everything after the root zero", [](QByteArray& d) { std::memset(d.data() + kRoot + 28, 0, size_t(d.size() - kRoot - 28)); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray data = sample;
        c.damage(data);
        FixChecksum(data);
        TArchiveDeserializer reader(0, data, false, false);
        EXPECT_EQ(reader.valid(), c.valid);
        ReadEverything(reader);
        if (!c.valid) {
            EXPECT_EQ(reader.readInt(-1, "i"), -1);
            EXPECT_THROW(TArchiveDeserializer(0, data, false, true), TException);
        }
    }
}

TEST(DamagedArchive, LoopsEnd)
{
    TLogCapture quiet;
    QByteArray data = SampleArchive();
    // Every record of the root links back to the first one.
    const int first = FirstChild(data, kRoot);
    for (int at = first, next; at != 0; at = next) {
        next = int(Get32(data, at));
        Put32(data, at, quint32(first));
    }
    FixChecksum(data);
    TArchiveDeserializer reader(0, data, false, true);
    EXPECT_EQ(reader.readInt(-1, "i"), 7);
    EXPECT_EQ(reader.readInt(-1, "absent"), -1);
    EXPECT_EQ(reader.readDouble(-1, "d"), -1.0); // beyond the broken link
    EXPECT_FALSE(reader.enterSection("sec"));
}

TEST(DamagedArchive, RandomBytesBehindAValidHead)
{
    TLogCapture quiet;
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        QByteArray data = SampleArchive().left(kRoot + 28); // head and root record
        const int extra = int(random() % 200);
        for (int i = 0; i < extra; ++i)
            data.append(char(random() % 4 == 0 ? random() % 64 : random()));
        while (data.size() % 4)
            data.append('\0');
        // Point the root at one of the first records, often at an aligned offset.
        Put32(data, kRoot + 12, quint32(kRoot + 28 + 4 * (random() % 8)));
        Put32(data, 8, quint32(data.size()));
        FixChecksum(data);
        TArchiveDeserializer reader(0, data, false, false);
        ReadEverything(reader);
    }
}

TEST(DamagedArchive, XmlTruncatedAtEveryLength)
{
    TLogCapture quiet;
    const QByteArray xml = SampleArchive(1);
    for (qsizetype n = 0; n <= xml.size(); ++n) {
        TArchiveDeserializer reader(1, xml.left(n), false, false);
        ReadEverything(reader);
    }
    TArchiveDeserializer whole(1, xml, false, true);
    EXPECT_EQ(whole.readInt(0, "i"), 7);
}

TEST(DamagedArchive, XmlWithoutTagsIsDamaged)
{
    TLogCapture quiet;
    for (const char* text : {"", "no tags", "<?xml version=\"1.0\"?>"}) {
        TArchiveDeserializer reader(1, QByteArray(text), false, false);
        EXPECT_FALSE(reader.valid()) << text;
        EXPECT_FALSE(reader.hasData());
        try {
            TArchiveDeserializer reporting(1, QByteArray(text), false, true);
            ADD_FAILURE() << text;
        } catch (const TException& e) {
            EXPECT_EQ(e.message, kDamaged);
        }
    }
}

TEST(DamagedArchive, DeepNestingNeedsNoStack)
{
    TLogCapture quiet;
    constexpr int kDepth = 200000;
    QByteArray xml = "<R>";
    for (int i = 0; i < kDepth; ++i)
        xml += "<a>";
    xml += "<v>1</v>";
    TArchiveDeserializer reader(1, xml, false, false);
    EXPECT_TRUE(reader.valid());
    EXPECT_EQ(reader.readInt(-1, "v"), -1);
}

} // namespace
