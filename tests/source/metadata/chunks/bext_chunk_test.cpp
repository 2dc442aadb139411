#include "source/metadata/chunks/bext_chunk.h"

#include "source/metadata/chunks/chunk_list.h"
#include "source/metadata/chunks/umid.h"
#include "foundation/archives/archive_deserializer.h"
#include "foundation/archives/archive_serializer.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

QByteArray BextData(const TBextHeader& header, const QByteArray& history = {})
{
    return MakeBext(header, history);
}

TBextHeader HeaderOf(const TChunkMap& map)
{
    TBextHeader header;
    ParseBext(WholeChunkData(map.value("bext")), header);
    return header;
}

QByteArray Field(const char* field, size_t width)
{
    return QByteArray(field, qsizetype(width));
}

TEST(BextChunkTest, DataLayout)
{
    const TBextHeader header = DefaultBextHeader();
    EXPECT_EQ(MakeBext(header, "12345").size(), 608);
    EXPECT_EQ(MakeBext(header, "1234").size(), 606);
    EXPECT_EQ(GetCodingHistory(MakeBext(header, "A=PCM") + QByteArray(6, '\0')), "A=PCM");
    EXPECT_EQ(GetCodingHistory(MakeBext(header, {})), "");

    const QByteArray data = MakeBext(header, {});
    EXPECT_EQ(uint8_t(data[346]), 2); // version
    EXPECT_EQ(data.mid(412, 10), QByteArray("\xFF\x7F\xFF\x7F\xFF\x7F\xFF\x7F\xFF\x7F", 10));

    TBextHeader parsed;
    std::memset(&parsed, 0x55, sizeof(parsed));
    ParseBext(data.left(601), parsed); // too short: the default
    EXPECT_EQ(std::memcmp(&parsed, &header, sizeof(header)), 0);
}

TEST(BextChunkTest, TimeReference)
{
    TBextHeader header = DefaultBextHeader();
    SetBextTimeReference(header, 0x100000003LL);
    const QByteArray withReference = MakeChunk(BextData(header, "hist"), "bext");
    EXPECT_EQ(GetTimeReference(withReference), 0x100000003LL);
    EXPECT_EQ(GetTimeReference(MakeChunk("x", "iXML")), -1);
    EXPECT_EQ(GetTimeReference(QByteArray()), -1);
    EXPECT_EQ(GetTimeReference(MakeChunk(QByteArray(600, 'a'), "bext")), 0);

    QByteArray list = MakeChunk("x", "iXML");
    EXPECT_FALSE(SetTimeReference(list, 0));
    EXPECT_EQ(list, MakeChunk("x", "iXML"));
    EXPECT_TRUE(SetTimeReference(list, 48000));
    const QByteArray added = FindChunk(list, "bext");
    ASSERT_EQ(added.size(), 602);
    TBextHeader expected = DefaultBextHeader();
    expected.timeReferenceLow = 48000;
    EXPECT_EQ(added, BextData(expected));
    EXPECT_FALSE(SetTimeReference(list, 48000));

    const struct
    {
        int64_t reference;
        double factor;
        bool written;
        int64_t result;
    } scales[] = {
        {3, 2.0, true, 2}, // 1.5 away from zero
        {5, 2.0, true, 3},
        {48000, 0.5, true, 96000},
        {48000, 1.0, false, 48000},
        {0, 2.0, false, 0},
    };
    for (const auto& c : scales) {
        TBextHeader stored = DefaultBextHeader();
        SetBextTimeReference(stored, c.reference);
        QByteArray scaled = MakeChunk(BextData(stored, "keep"), "bext");
        EXPECT_EQ(ScaleTimeReference(scaled, c.factor), c.written) << c.reference << " " << c.factor;
        EXPECT_EQ(GetTimeReference(scaled), c.result) << c.reference << " " << c.factor;
        EXPECT_EQ(GetCodingHistory(FindChunk(scaled, "bext")), "keep");
    }
    QByteArray none = MakeChunk("x", "iXML");
    EXPECT_FALSE(ScaleTimeReference(none, 2.0));
}

TEST(BextChunkTest, LoudnessEncoding)
{
    const struct
    {
        float value;
        int16_t stored;
    } cases[] = {
        {-23.0f, -2300}, {-23.456f, -2346}, {-144.0f, kLoudnessNotSet}, {-200.0f, kLoudnessNotSet},
        {-1000.0f, kLoudnessNotSet}, {1.234f, 123}, {500.0f, 32766}, {NAN, kLoudnessNotSet},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeLoudness(c.value), c.stored) << c.value;

    TBextHeader header = DefaultBextHeader();
    EXPECT_FALSE(HasLoudness(header));
    header.maxTruePeakLevel = -100;
    EXPECT_TRUE(HasLoudness(header));

    const struct
    {
        uint16_t version;
        int16_t value;
        const char* text;
    } texts[] = {
        {2, -2300, "-23.0"}, {2, -2345, "-23.5"}, {2, 95, "1.0"}, {2, -4, "0.0"}, {2, 0, "0.0"},
        {2, kLoudnessNotSet, ""}, {1, -2300, ""},
    };
    for (const auto& t : texts) {
        header.version = t.version;
        EXPECT_EQ(BextLoudnessText(header, t.value), QString::fromLatin1(t.text)) << t.value;
    }
}

TEST(BextChunkTest, SaveUpdates)
{
    TBextHeader stored = DefaultBextHeader();
    WriteFixedText(QStringLiteral("desc with spaces"), stored.description, 256);
    WriteFixedBytes("AB", stored.originatorReference, 32);
    stored.version = 2;
    stored.loudnessValue = -1600; // measured by another tool
    const QByteArray undated = MakeChunk(BextData(stored, "A=PCM,F=48000"), "bext");
    TBextHeader dated = stored;
    WriteFixedBytes("2001-02-03", dated.originationDate, 10);
    WriteFixedBytes("04:05:06", dated.originationTime, 8);
    const QByteArray datedChunk = MakeChunk(BextData(dated, "A=PCM,F=48000"), "bext");

    TMetaDataSaveInfo info;
    info.timeReference = 96000;
    TMetaDataSaveInfo measured = info;
    measured.loudness = {-23.0f, 5.5f, -1000.0f, -20.0f, -21.0f, -1.25f};

    const QByteArray today = QDate::currentDate().toString(u"yyyy-MM-dd").toLatin1();
    const auto options = [](std::initializer_list<EProcessOption> on) {
        TMetaDataProcessOptions result;
        result.flags.fill(false);
        for (EProcessOption option : on)
            result.flags[size_t(option)] = true;
        return result;
    };

    {
        // Nothing asked: texts, history, version and loudness stay; an empty date is filled.
        TChunkMap map{{"bext", undated}};
        UpdateBextForSave(map, info, options({}));
        const TBextHeader header = HeaderOf(map);
        EXPECT_EQ(ReadFixedText(header.description, 256), u"desc with spaces");
        EXPECT_EQ(header.version, 2);
        EXPECT_EQ(header.loudnessValue, -1600);
        EXPECT_EQ(Field(header.originationDate, 10), today);
        EXPECT_EQ(GetCodingHistory(WholeChunkData(map.value("bext"))), "A=PCM,F=48000");
        EXPECT_EQ(BextTimeReference(header), 0);
    }
    {
        TChunkMap map{{"bext", datedChunk}};
        UpdateBextForSave(map, info, options({}));
        EXPECT_EQ(Field(HeaderOf(map).originationDate, 10), "2001-02-03");
    }
    {
        TChunkMap map;
        UpdateBextForSave(map, measured, options({kOptionCartMarkers})); // loudness not asked for
        EXPECT_TRUE(map.isEmpty());
        UpdateBextForSave(map, info, options({kOptionLoudness})); // asked for, nothing measured
        EXPECT_TRUE(map.isEmpty());
    }
    {
        TChunkMap map{{"bext", datedChunk}};
        UpdateBextForSave(map, measured, options({kOptionLoudness}));
        const TBextHeader header = HeaderOf(map);
        EXPECT_EQ(header.version, 2);
        EXPECT_EQ(header.loudnessValue, -2300);
        EXPECT_EQ(header.loudnessRange, 550);
        EXPECT_EQ(header.maxMomentaryLoudness, -2000);
        EXPECT_EQ(header.maxShortTermLoudness, -2100);
        EXPECT_EQ(header.maxTruePeakLevel, -125);
        EXPECT_EQ(Field(header.originationDate, 10), "2001-02-03"); // not forced
    }
    {
        TChunkMap map{{"bext", datedChunk}};
        UpdateBextForSave(map, info, options({kOptionOriginationTime, kOptionTimeReference}));
        const TBextHeader header = HeaderOf(map);
        EXPECT_EQ(Field(header.originationDate, 10), today); // forced
        EXPECT_EQ(BextTimeReference(header), 96000);
        EXPECT_EQ(header.loudnessValue, -1600);
    }
    {
        // A new chunk when an option asks for one; a time reference of 0 is not taken.
        TChunkMap map;
        TMetaDataSaveInfo atZero;
        UpdateBextForSave(map, atZero, options({kOptionTimeReference}));
        ASSERT_TRUE(map.contains("bext"));
        EXPECT_EQ(WholeChunkData(map.value("bext")).size(), 602);
        EXPECT_EQ(BextTimeReference(HeaderOf(map)), 0);
    }
    {
        TChunkMap map{{"bext", datedChunk}};
        UpdateBextForSave(map, info, options({kOptionUsid}));
        const TBextHeader header = HeaderOf(map);
        const QByteArray usid = Field(header.originatorReference, 32);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ABOOONNNNNNNNNNNN[0-9]{6}[0-9]{9}$"))
                        .match(QString::fromLatin1(usid))
                        .hasMatch())
            << usid.constData();
        EXPECT_EQ(Field(header.originationDate, 10), today);
    }
    {
        // A stored reference that ends inside a part: the zeros take the placeholder's letters.
        TBextHeader three = DefaultBextHeader();
        WriteFixedBytes("ABCD", three.originatorReference, 32);
        TChunkMap map{{"bext", MakeChunk(BextData(three), "bext")}};
        UpdateBextForSave(map, info, options({kOptionUsid}));
        EXPECT_EQ(Field(HeaderOf(map).originatorReference, 17), "ABCDONNNNNNNNNNNN");
    }
    {
        TChunkMap map;
        UpdateBextForSave(map, info, options({kOptionUmid}));
        const TBextHeader header = HeaderOf(map);
        EXPECT_EQ(header.umid[12], 0x13);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(header.umid) + 32, 32), QByteArray(32, '\0'));
        EXPECT_NE(QByteArray(reinterpret_cast<const char*>(header.umid) + 16, 16), QByteArray(16, '\0'));
    }
}

TEST(UmidTest, BasicAndExtended)
{
    const QUuid uuid(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"));
    TUmidSettings settings;
    settings.instance = 0x123456;
    const QByteArray basic = MakeUmid(uuid, settings, QDateTime());
    ASSERT_EQ(basic.size(), 32);
    EXPECT_EQ(basic.left(12).toHex(), "060a2b340101010101010221");
    EXPECT_EQ(uint8_t(basic[12]), 0x13);
    EXPECT_EQ(basic.mid(13, 3), QByteArray("\x56\x34\x12", 3));
    EXPECT_EQ(basic.mid(16), uuid.toRfc4122());

    settings.sourcePack = true;
    settings.altitude = 1234;
    settings.longitude = -1.5;
    settings.latitude = -33.5;
    settings.country = "DE";
    settings.organisation = "ABCDE";
    const QDate date = QDate::fromJulianDay(60123 + 2400001);
    const QDateTime time(date, QTime(1, 2, 3, 4));
    const QByteArray extended = MakeUmid(uuid, settings, time);
    ASSERT_EQ(extended.size(), 64);
    EXPECT_EQ(uint8_t(extended[12]), 0x33);
    EXPECT_EQ(extended.left(32).mid(16), uuid.toRfc4122());
    const uint32_t samples = (((1 * 60 + 2) * 60 + 3) * 1000 + 4) * 48;
    EXPECT_EQ(extended.mid(32, 4), QByteArray(reinterpret_cast<const char*>(&samples), 4));
    EXPECT_EQ(extended.mid(36, 4).toHex(), "23010680"); // Modified Julian Date 60123
    EXPECT_EQ(extended.mid(40, 4).toHex(), "34120000"); // altitude 1234
    EXPECT_EQ(extended.mid(44, 4).toHex(), "00008517"); // 18000000 - 150000
    EXPECT_EQ(extended.mid(48, 4).toHex(), "00006505"); // 9000000 - 3350000
    EXPECT_EQ(extended.mid(52, 12), "DE  ABCD    ");

    EXPECT_NE(MakeUmid(QUuid(), settings, time).mid(16, 16), QByteArray(16, '\0')); // a fresh material number
}

TEST(UmidTest, RandomStrings)
{
    std::mt19937_64 generator = NewRandomGenerator();
    for (int i = 0; i < 200; ++i) {
        const QByteArray text = RandomString(generator, "0Aa H-");
        ASSERT_EQ(text.size(), 6);
        EXPECT_TRUE(std::isdigit(uchar(text[0]))) << text.constData();
        EXPECT_TRUE(std::isupper(uchar(text[1]))) << text.constData();
        EXPECT_TRUE(std::islower(uchar(text[2]))) << text.constData();
        EXPECT_EQ(text[3], ' ');
        EXPECT_TRUE(std::isxdigit(uchar(text[4])) && !std::islower(uchar(text[4]))) << text.constData();
        EXPECT_EQ(text[5], '-');
    }
    // Every pattern character takes an output, literal ones too.
    std::mt19937_64 first(42);
    std::mt19937_64 second(42);
    EXPECT_EQ(RandomString(first, "-0"), "-" + RandomString(second, "00").mid(1));
}

TEST(UmidTest, SettingsInTheArchive)
{
    const TUmidSettings saved = UmidSettings();
    TUmidSettings settings;
    settings.altitude = 42;
    settings.longitude = 12.34567;
    settings.latitude = -45.5;
    settings.country = "CH";
    settings.organisation = "ORG";
    settings.user = "ME";
    settings.sourcePack = true;
    settings.instance = 999;
    SetUmidSettings(settings);
    TArchiveSerializer writer(0, "Settings");
    WriteUmidSettings(writer);
    const QByteArray bytes = writer.data();

    SetUmidSettings(TUmidSettings());
    TArchiveDeserializer reader(0, bytes, false, false);
    ReadUmidSettings(reader);
    EXPECT_EQ(UmidSettings(), settings);

    TArchiveSerializer empty(0, "Settings");
    const QByteArray emptyBytes = empty.data();
    TArchiveDeserializer without(0, emptyBytes, false, false);
    ReadUmidSettings(without); // no section: unchanged
    EXPECT_EQ(UmidSettings(), settings);
    SetUmidSettings(saved);
}

} // namespace
