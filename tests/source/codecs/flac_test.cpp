// The FLAC entry and its wrapper: the record and small operations, the
// settings block, the tag array, reading FFmpeg's FLAC files bit for bit,
// writing every depth through the host's order (checked bit for bit by
// FFmpeg), and damaged files; the same both ways with the flac program.

#include "codec_test_files.h"

#include "source/codecs/flac/flac_entry.h"
#include "source/codecs/flac/flac_wrapper.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(FlacEntry, RecordFlagsProbeAndChannels)
{
    const std::unique_ptr<TFileFormatEntry> entry = MakeEntry(&FlacEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->info.flags, 0x2C8Fu);
    EXPECT_EQ(entry->info.bitDepthMask, 0x0Bu);
    EXPECT_EQ(entry->info.declaredValue, 8);
    EXPECT_EQ(entry->info.typeId, 33);
    EXPECT_EQ(entry->info.shortName, QStringLiteral("Flac"));
    EXPECT_NE(entry->info.metadataFunction, nullptr);
    TFIO_FileProperties properties;
    for (const auto& [bits, flags] : {std::pair{32, 0x2C0Fu}, std::pair{25, 0x2C0Fu}, std::pair{24, 0x2C8Fu},
                                      std::pair{16, 0x2C8Fu}}) {
        properties.bitsPerSample = bits;
        EXPECT_EQ(FlacGetFlags(&properties), flags) << bits;
    }
    properties.bitsPerSample = 32;
    EXPECT_FALSE(FIO_Lossless(*entry, &properties));

    const uint8_t flac[] = {'f', 'L', 'a', 'C'};
    const uint8_t other[] = {'R', 'I', 'F', 'F'};
    struct TCase
    {
        const uint8_t* head;
        int32_t length;
        const char* extension;
        int32_t claimed;
    };
    const TCase cases[] = {
        {other, 4, "FLAC", 1}, {flac, 4, "bin", 1}, {flac, 3, "bin", 0}, {other, 4, "fla", 0}, {nullptr, 0, nullptr, 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FlacProbe(nullptr, c.head, c.length, c.extension), c.claimed) << (c.extension ? c.extension : "");
    int32_t channels = 7;
    EXPECT_EQ(FlacAdjustFormat(nullptr, &channels), 0);
    EXPECT_EQ(channels, 6);
    EXPECT_EQ(FlacAdjustFormat(nullptr, &channels), 1);
}

TEST(FlacEntry, SettingsBlockOfFortyFourBytes)
{
    TFlacEncoderSettings eight;
    eight.level = 8;
    struct TCase
    {
        QByteArray settings;
        const char* description;
        double estimate;
        QByteArray afterNormalising;
    };
    const TCase cases[] = {
        {eight.toBytes(), "Level: 8", 0.55, eight.toBytes()},
        {TFlacEncoderSettings().toBytes(), "Level: 5", 0.55, TFlacEncoderSettings().toBytes()},
        {QByteArray(43, '\0'), "unchanged", 0.0, TFlacEncoderSettings().toBytes()},
        {QByteArray(), "unchanged", 0.0, TFlacEncoderSettings().toBytes()},
    };
    for (const TCase& c : cases) {
        TFIO_FileProperties properties;
        Settings(properties) = c.settings;
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(FlacEncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QString::fromUtf8(c.description));
        EXPECT_DOUBLE_EQ(FlacEstimate(0, &properties), c.estimate);
        EXPECT_DOUBLE_EQ(FlacEstimate(1, &properties), 0.0);
        EXPECT_EQ(FlacEncoderSettings(nullptr, &properties, 1, nullptr), 0);
        EXPECT_EQ(Settings(properties), c.afterNormalising);
        EXPECT_EQ(FlacEncoderSettings(nullptr, &properties, 0, nullptr), -1); // no dialog installed
    }
    const QByteArray bytes = eight.toBytes();
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(bytes[0], 8);
    EXPECT_EQ(bytes.mid(4), QByteArray(40, '\0'));
}

TEST(FlacEntry, TagArrayTakesTheFileNameTitle)
{
    struct TCase
    {
        const char* name;
        QString title;
        QString fileName;
        std::vector<QByteArray> expected;
    };
    const TCase cases[] = {
        {"placeholder", QStringLiteral("%FilePath1%"), QStringLiteral("Song.v2.flac"), {"TITLE=Song.v2", "ARTIST=Me"}},
        {"text around it", QStringLiteral("A %FilePath1%"), QStringLiteral("Song.flac"),
         {"TITLE=A %FilePath1%", "ARTIST=Me"}},
    };
    for (const TCase& c : cases) {
        TTagStringList tags;
        tags.set(QStringLiteral("TITLE"), c.title);
        tags.set(QStringLiteral("ARTIST"), QStringLiteral("Me"));
        TFIO_FileProperties properties;
        Metadata(properties) = tags.toByteArray();
        properties.textValues[1] = c.fileName;
        char** array = MakeFlacTagArray(properties, nullptr);
        ASSERT_NE(array, nullptr);
        size_t i = 0;
        for (; array[i]; ++i) {
            ASSERT_LT(i, c.expected.size()) << c.name;
            EXPECT_EQ(QByteArray(array[i]), c.expected[i]) << c.name;
        }
        EXPECT_EQ(i, c.expected.size());
        FreeFlacTagArray(array);
    }
    EXPECT_EQ(MakeFlacTagArray(TFIO_FileProperties(), nullptr), nullptr);
}

TEST(FlacWrapper, TableIsHandedOutAndTakenBack)
{
    const TFlacWrapperTable* table = nullptr;
    BuiltInInitOrEndFlacWrapper(&table);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->encode, nullptr);
    BuiltInInitOrEndFlacWrapper(&table);
    EXPECT_EQ(table, nullptr);
    ASSERT_TRUE(EnsureFlacWrapper());
    EndFlacWrapper();
    EXPECT_EQ(FlacWrapper(), nullptr);
    EXPECT_TRUE(EnsureFlacWrapper());
    EXPECT_NE(FlacWrapper(), nullptr);
}

using FlacFiles = TEntryFilesTest<&FlacEntry>;

TEST_F(FlacFiles, ReadsFFmpegsFilesBitForBit)
{
    struct TCase
    {
        const char* name;
        const char* pcm; // the codec of the WAV the FLAC is made from
        int rate;
        int channels;
        int32_t bits;
    };
    const TCase cases[] = {
        {"s16.flac", "pcm_s16le", 44100, 2, 16},
        {"s24.flac", "pcm_s24le", 96000, 2, 24},
        {"mono.flac", "pcm_s16le", 8000, 1, 16},
        {"six.flac", "pcm_s24le", 48000, 6, 24},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString wave = path("source.wav");
        ASSERT_TRUE(MakeFileWithFFmpeg(wave, {"-c:a", c.pcm}, 0.7, c.rate, c.channels));
        const QString file = path(c.name);
        ASSERT_TRUE(RunFFmpeg({"-i", wave, "-c:a", "flac", "-metadata", "title=Flac Title", "-metadata",
                               "ARTIST=Someone", "-y", file}));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 1500);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, c.bits);
        const int64_t frames = int64_t(std::llround(c.rate * 0.7));
        EXPECT_EQ(FrameCount(decoded.properties), frames);
        EXPECT_EQ(decoded.properties.frameCount, frames);
        EXPECT_EQ(decoded.samples.size(), size_t(frames * c.channels));
        EXPECT_DOUBLE_EQ(decoded.progress, 1.0);
        EXPECT_TRUE(decoded.raw == DecodeRawWithFFmpeg(file, c.bits)) << "not bit-exact";
        const TTagStringList tags = TagListFromBytes(Metadata(decoded.properties));
        EXPECT_EQ(tags.value(QStringLiteral("title")), QStringLiteral("Flac Title"));
        EXPECT_EQ(tags.value(QStringLiteral("ARTIST")), QStringLiteral("Someone"));
    }
}

TEST_F(FlacFiles, WritesEveryDepthLosslesslyWithItsTags)
{
    struct TCase
    {
        const char* name;
        int32_t bits;
        int32_t level;
        int channels;
        int rate;
        double oneStep;
    };
    const TCase cases[] = {
        {"16 bit", 16, 5, 2, 44100, 1.0 / 32768},
        {"24 bit fastest", 24, 0, 2, 96000, 1.0 / 8388608},
        {"8 bit best", 8, 8, 1, 22050, 1.0 / 128},
        {"six channels", 16, 5, 6, 48000, 1.0 / 32768},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTagStringList tags;
        tags.set(QStringLiteral("TITLE"), QStringLiteral("%FilePath1%"));
        tags.set(QStringLiteral("COMMENT"), QStringLiteral("Written here"));
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = c.rate;
        properties.bitsPerSample = c.bits;
        TFlacEncoderSettings settings;
        settings.level = c.level;
        Settings(properties) = settings.toBytes();
        Metadata(properties) = tags.toByteArray();
        const std::vector<float> input = NoisySine(c.channels, c.rate, c.rate, 440.0, 0.5);
        const QString file = path("Lossless Take.flac");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 2500, &error)) << error.toStdString();
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        ASSERT_EQ(back.propertiesResult, 0);
        EXPECT_EQ(back.properties.bitsPerSample, c.bits);
        EXPECT_EQ(FrameCount(back.properties), c.rate);
        ASSERT_EQ(back.samples.size(), input.size());
        EXPECT_LE(LargestDifference(back.samples, input), c.oneStep * 1.01);
        EXPECT_TRUE(back.raw == DecodeRawWithFFmpeg(file, c.bits)) << "FFmpeg decodes another signal";
        const TTagStringList read = TagListFromBytes(Metadata(back.properties));
        EXPECT_EQ(read.value(QStringLiteral("TITLE")), QStringLiteral("Lossless Take"));
        EXPECT_TRUE(MediaInfo(file).contains(QStringLiteral("Written here")));
    }
}

TEST_F(FlacFiles, SixteenBitSamplesSurviveExactly)
{
    // 16-bit values that pass through the host's 24-bit samples come back unchanged.
    TFIO_FileProperties properties;
    properties.channels = 1;
    properties.sampleRate = 44100;
    properties.bitsPerSample = 16;
    Settings(properties) = TFlacEncoderSettings().toBytes();
    std::vector<float> input(4096);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = float(int(i * 7919 % 65536) - 32768) / 32768.0f;
    const QString file = path("exact.flac");
    ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 1000));
    const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
    EXPECT_EQ(back.samples, input);
}

TEST_F(FlacFiles, DamagedFilesFailOrEndEarlyWithoutACrash)
{
    const QString whole = path("whole.flac");
    ASSERT_TRUE(MakeFileWithFFmpeg(whole, {"-c:a", "flac"}, 1.0));
    const QByteArray bytes = ReadAll(whole);
    const QByteArray scrambled = Scrambled(bytes, 200, 9, 0x21);
    QByteArray lyingInfo = bytes;
    lyingInfo[8 + 10] = char(0x00); // sample rate bits in STREAMINFO set to zero
    lyingInfo[8 + 11] = char(0x00);
    lyingInfo[8 + 12] = char(lyingInfo[8 + 12] & 0x0F);
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    const TCase cases[] = {
        {"signature only", QByteArray("fLaC", 4), false},
        {"signature and garbage", QByteArray("fLaC", 4) + QByteArray(3000, '\x7f'), false},
        {"zero sample rate", lyingInfo, false},
        {"cut in half", bytes.left(bytes.size() / 2), true},
        {"scrambled frames", scrambled, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("damaged.flac");
        ASSERT_TRUE(Put(file, c.bytes));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_EQ(decoded.propertiesResult == 0 && decoded.opened, c.opens);
        EXPECT_LE(decoded.samples.size(), size_t(44100 * 2));
    }
}

// The reference encoder and decoder of the flac package.
class FlacToolFiles : public TReferenceToolFilesTest<&FlacEntry>
{
protected:
    FlacToolFiles()
        : TReferenceToolFilesTest({{"flac", "flac"}})
    {
    }
};

TEST_F(FlacToolFiles, ReadsFilesOfTheFlacProgramBitForBit)
{
    struct TCase
    {
        const char* name;
        const char* level;
        int rate;
        int channels;
        int32_t bits;
        int frames;
    };
    const TCase cases[] = {
        {"16 bit", "-5", 44100, 2, 16, 30870},
        {"24 bit best", "-8", 96000, 2, 24, 67200},
        {"8 bit fastest", "-0", 8000, 1, 8, 5600},
        {"six channels", "-5", 48000, 6, 24, 33600},
        {"length not a whole block", "-5", 22050, 2, 16, 15437},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TWaveData source{c.channels, c.rate, c.bits,
                               SamplesOfDepth(NoisySine(c.channels, c.frames, c.rate, 440, 0.5), c.bits)};
        const QString file = path("made.flac");
        ASSERT_TRUE(RunReferenceTool("flac", {"-s", "-f", c.level, "-o", file, sourceWave(source)}));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 1500);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, c.bits);
        EXPECT_EQ(FrameCount(decoded.properties), c.frames);
        EXPECT_EQ(decoded.lastRead, 0);
        EXPECT_TRUE(decoded.raw == source.samples) << "not bit-exact";
    }
}

TEST_F(FlacToolFiles, WrittenFilesDecodeWithTheFlacProgramBitForBit)
{
    struct TCase
    {
        const char* name;
        int32_t bits;
        int32_t level;
        int channels;
        int rate;
    };
    const TCase cases[] = {
        {"16 bit", 16, 5, 2, 44100}, {"24 bit fastest", 24, 0, 2, 96000}, {"8 bit best", 8, 8, 1, 22050},
        {"six channels", 16, 5, 6, 48000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = c.rate;
        properties.bitsPerSample = c.bits;
        TFlacEncoderSettings settings;
        settings.level = c.level;
        Settings(properties) = settings.toBytes();
        const std::vector<float> input = NoisySine(c.channels, c.rate, c.rate, 440.0, 0.5);
        const QString file = path("written.flac");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 2500, &error)) << error.toStdString();
        // flac -d fails when the samples do not match the stream's MD5 signature.
        const QString wave = path("decoded.wav");
        ASSERT_TRUE(RunReferenceTool("flac", {"-d", "-s", "-f", "-o", wave, file}));
        const TWaveData decoded = ReadWaveFile(wave);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_EQ(decoded.bitsPerSample, c.bits);
        EXPECT_EQ(decoded.frames(), c.rate);
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_TRUE(decoded.samples == back.raw) << "flac decodes another signal";
        const std::vector<char> bytes(decoded.samples.begin(), decoded.samples.end());
        EXPECT_LE(LargestDifference(DecodedToFloat(bytes, c.bits), input), std::ldexp(1.0, 1 - c.bits) * 1.01);
    }
}

TEST_F(FlacToolFiles, ACutFileGivesAnExactBeginning)
{
    const TWaveData source{2, 44100, 16, SamplesOfDepth(NoisySine(2, 44100, 44100, 440, 0.5), 16)};
    const QString whole = path("whole.flac");
    ASSERT_TRUE(RunReferenceTool("flac", {"-s", "-f", "-o", whole, sourceWave(source)}));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(file.size() * 6 / 10));
    file.close();
    const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, whole);
    ASSERT_EQ(decoded.propertiesResult, 0);
    ASSERT_TRUE(decoded.opened);
    // What comes out is the source's own beginning, never made-up samples.
    EXPECT_GT(decoded.raw.size(), source.samples.size() / 3);
    EXPECT_LT(decoded.raw.size(), source.samples.size());
    EXPECT_TRUE(source.samples.startsWith(decoded.raw));
}

} // namespace
