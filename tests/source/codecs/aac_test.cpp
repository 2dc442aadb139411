// The AAC entry: its flags and settings, the codec library (FFmpeg's AAC)
// reading FFmpeg's files in MP4 and ADTS, ALAC claimed through the FFmpeg
// program and decoded to a raw file, writing through the library by path
// and through the host sink, the external encoder with its raw file, and
// damaged files.

#include "codec_test_files.h"

#include "source/audio_files/formats/metadata_chunks.h"
#include "source/codecs/codec_hooks.h"
#include "source/codecs/mp4/aac_entry.h"
#include "source/codecs/mp4/aac_library.h"
#include "source/codecs/mp4/mp4_metadata.h"
#include "source/codecs/properties_fields.h"
#include "tests/support/test_files.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TAacSettings WithEncoder(int32_t encoder, int32_t fileKind = 1)
{
    TAacSettings settings;
    settings.encoder = encoder;
    settings.fileKind = fileKind;
    return settings;
}

TEST(AacEntry, FlagsFollowTheSettings)
{
    const std::unique_ptr<TFileFormatEntry> entry = MakeEntry(&AacEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->info.flags, 0x2803u);
    EXPECT_EQ(entry->info.declaredValue, 32);
    EXPECT_EQ(entry->info.readSuffixes, QStringLiteral("aac|mp4|m4a|m4b|m4r|3gp|latm|adts"));
    EXPECT_FALSE(entry->info.information.isEmpty());
    EXPECT_TRUE(bool(entry->info.fileDecoder));
    struct TCase
    {
        const char* name;
        QByteArray settings;
        uint32_t flags;
    };
    const TCase cases[] = {
        {"library by path", WithEncoder(0).toBytes(), 0x280B},
        {"library through the sink", WithEncoder(0, 0).toBytes(), 0x2803},
        {"external encoder", WithEncoder(1).toBytes(), 0xA80F},
        {"older 24 bytes", WithEncoder(1).toBytes().left(24), 0x280B},
        {"28 bytes", QByteArray(28, '\0'), 0x2803},
    };
    for (const TCase& c : cases) {
        TFIO_FileProperties properties;
        Settings(properties) = c.settings;
        EXPECT_EQ(AacGetFlags(&properties), c.flags) << c.name;
    }
    TFIO_FileProperties properties;
    Settings(properties) = WithEncoder(1).toBytes();
    EXPECT_TRUE(FIO_WritesByPath(*entry, &properties));
    EXPECT_FALSE(FIO_ReadsByPath(*entry)); // always from the record's flags
    EXPECT_DOUBLE_EQ(AacEstimate(1, &properties), 0.0);
}

TEST(AacEntry, SettingsDescribeThemselves)
{
    const QString separator = PresetNameSeparator();
    const auto settings = [](int32_t encoder, int32_t type, int32_t mode, int32_t bitRate) {
        TAacSettings s;
        s.encoder = encoder;
        s.type = type;
        s.bitRateMode = mode;
        s.bitRate = bitRate;
        return s.toBytes();
    };
    struct TCase
    {
        QByteArray settings;
        QString text;
    };
    const TCase cases[] = {
        {settings(0, 0, 0, 128000), "FH AAC-LC" + separator + "CBR 128 kbps"},
        {settings(0, 2, 1, 64000), "FH AAC-HE" + separator + "VBR"},
        {settings(0, 3, 2, 48000), "FH AAC-HE v2" + separator + "CVBR 48 kbps"},
        {settings(0, 7, 3, 96000), "FH " + separator + "ABR 96 kbps"},
        // The external encoder names AAC alone; variable mode still names no rate.
        {settings(1, 2, 1, 256000), "MF AAC" + separator + "VBR"},
        {settings(0, 0, 0, 128000).left(24), "FH AAC-LC" + separator + "CBR 128 kbps"},
        {QByteArray(28, '\0'), QString()},
    };
    for (const TCase& c : cases) {
        TFIO_FileProperties properties;
        Settings(properties) = c.settings;
        QString text = QStringLiteral("Preset: ");
        EXPECT_EQ(AacEncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QStringLiteral("Preset: ") + c.text);
        EXPECT_EQ(AacEncoderSettings(nullptr, &properties, 1, nullptr), 0);
        EXPECT_EQ(Settings(properties).size(), c.settings.size() == 28 ? 32 : c.settings.size());
        EXPECT_EQ(AacEncoderSettings(nullptr, &properties, 0, nullptr), -1); // no dialog installed
    }
    TAacSettings older;
    ASSERT_TRUE(TAacSettings::fromBytes(WithEncoder(1).toBytes().left(24), older));
    EXPECT_EQ(older.encoder, 0);
}

TEST(AacEntry, ExternalEncoderArguments)
{
    TAacSettings variable = WithEncoder(1);
    variable.bitRateMode = 1; // variable: the bit rate still goes to FFmpeg
    variable.bitRate = 256000;
    const QStringList arguments =
        AacExternalEncoderArguments(QStringLiteral("/tmp/a b.raw"), 48000, 6, variable, QStringLiteral("/music/-x.m4a"));
    EXPECT_EQ(arguments, (QStringList{"-nostdin", "-f", "f32le", "-ar", "48000", "-ac", "6", "-i", "file:/tmp/a b.raw",
                                      "-acodec:a", "aac", "-b:a", "256k", "-y", "file:/music/-x.m4a"}));
}

TEST(AacEntry, MetadataModes)
{
    TFIO_FileProperties properties;
    EXPECT_EQ(AacEditMetadata(0, &properties, 1, nullptr, nullptr), 1);
    Metadata(properties) = MakeMetadataChunk("bext", "x");
    EXPECT_EQ(AacEditMetadata(0, &properties, 1, nullptr, nullptr), 1);
    for (const char* id : {"id3 ", "ID3 ", "ID32"}) {
        Metadata(properties) = MakeMetadataChunk("bext", "x") + MakeMetadataChunk(id, "ID3...");
        EXPECT_EQ(AacEditMetadata(0, &properties, 1, nullptr, nullptr), 0) << id;
    }
    QString text;
    for (int mode = 2; mode <= 5; ++mode)
        EXPECT_EQ(AacEditMetadata(0, &properties, mode, "title", &text), 255);
    EXPECT_EQ(AacEditMetadata(0, &properties, 0, nullptr, nullptr), 1); // no editor installed: unchanged
}

TEST(AacLibrary, EncoderFormatsAndBitRates)
{
    struct TCase
    {
        int32_t rate, channels, expectedRate, expectedChannels, result;
    };
    const TCase cases[] = {
        {44100, 2, 44100, 2, 1}, {96000, 6, 96000, 6, 1}, {44000, 2, 44100, 2, 0},
        {192000, 8, 96000, 6, 0}, {0, 1, 44100, 1, 0}, {7000, 0, 8000, 1, 0},
    };
    for (const TCase& c : cases) {
        int32_t rate = c.rate, channels = c.channels;
        EXPECT_EQ(AAC_EncoderCan(&rate, &channels), c.result) << c.rate;
        EXPECT_EQ(rate, c.expectedRate);
        EXPECT_EQ(channels, c.expectedChannels);
    }
    const QList<int32_t> stereo = PossibleBitRates(EAacType::LowComplexity, 44100, 2);
    EXPECT_TRUE(stereo.contains(128000));
    EXPECT_TRUE(stereo.contains(512000));
    const QList<int32_t> six = PossibleBitRates(EAacType::LowComplexity, 44100, 6);
    EXPECT_FALSE(six.contains(32000)); // below 8 kbit/s a channel
    EXPECT_TRUE(six.contains(48000));
    const QList<int32_t> low = PossibleBitRates(EAacType::LowComplexity, 8000, 1);
    EXPECT_FALSE(low.contains(64000)); // beyond what one channel at 8 kHz can carry
    EXPECT_TRUE(PossibleBitRates(EAacType::HighEfficiency, 44100, 2).isEmpty());
}

// Items travel as one chunk of their own in these tests: key, NUL, value, NUL.
QByteArray TestItemsToMetadata(const TMp4ItemList& items)
{
    QByteArray joined;
    for (const auto& [key, value] : items)
        joined += key + '\0' + value + '\0';
    return MakeMetadataChunk("mp4i", joined);
}

TMp4ItemList TestMetadataToItems(const QByteArray& metadata)
{
    const QList<QByteArray> parts = FindMetadataChunk(metadata, "mp4i").split('\0');
    TMp4ItemList items;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        items.append({parts[i], parts[i + 1]});
    return items;
}

class AacFiles : public TEntryFilesTest<&AacEntry>
{
protected:
    void SetUp() override
    {
        TEntryFilesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CodecHooks().mp4ItemsToMetadata = &TestItemsToMetadata;
        CodecHooks().metadataToMp4Items = &TestMetadataToItems;
    }
    void TearDown() override
    {
        CodecHooks().mp4ItemsToMetadata = nullptr;
        CodecHooks().metadataToMp4Items = nullptr;
        FFmpeg::SetExecutablePathOverride(std::nullopt);
    }

    std::vector<float> ffmpegFloats(const QString& file, int rate = 0)
    {
        QStringList arguments{"-nostdin", "-loglevel", "error", "-i", file};
        if (rate > 0)
            arguments << "-ar" << QString::number(rate);
        arguments << "-f" << "f32le" << "-";
        const TProcessOutput output = RunProcessCapture(FFmpeg::ExecutablePath(), arguments);
        std::vector<float> floats(size_t(output.standardOutput.size()) / 4);
        std::memcpy(floats.data(), output.standardOutput.constData(), floats.size() * 4);
        return floats;
    }
};

TEST_F(AacFiles, LibraryReadsFFmpegsFilesLikeFFmpeg)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
    };
    const TCase cases[] = {
        {"media first.m4a", {"-c:a", "aac", "-b:a", "128k"}, 44100, 2},
        {"movie first.m4a", {"-c:a", "aac", "-movflags", "+faststart"}, 48000, 2},
        {"adts.aac", {"-c:a", "aac"}, 44100, 2},
        {"mono.mp4", {"-c:a", "aac", "-b:a", "48k"}, 22050, 1},
        {"six.m4a", {"-c:a", "aac"}, 48000, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, c.options + QStringList{"-metadata", "title=Read Me"}, 1.5, c.rate,
                                       c.channels));
        TFile host(file, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = &host;
        const QByteArray suffix = QFileInfo(file).suffix().toUtf8();
        EXPECT_EQ(AacProbe(reinterpret_cast<FIO_HostFile*>(hostFile), nullptr, 0, suffix.constData()), 1);
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 1500);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_FALSE(ExternalDecoder(decoded.properties));
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, -32);
        EXPECT_DOUBLE_EQ(decoded.progress, 1.0);
        // The same decoder as FFmpeg's program, with the same trimming.
        const std::vector<float> reference = ffmpegFloats(file);
        EXPECT_EQ(decoded.samples.size(), reference.size());
        EXPECT_LT(LargestDifference(decoded.samples, reference), 1e-6);
        if (QFileInfo(file).suffix() != QLatin1String("aac")) {
            EXPECT_EQ(FrameCount(decoded.properties), int64_t(c.rate * 3 / 2));
            const TMp4ItemList items = TestMetadataToItems(Metadata(decoded.properties));
            ASSERT_FALSE(items.isEmpty());
            EXPECT_EQ(items[0], (std::pair<QByteArray, QByteArray>{"\xA9nam", "Read Me"}));
        }
    }
}

TEST_F(AacFiles, AlacIsClaimedThroughTheFFmpegProgram)
{
    const QString wave = path("source.wav");
    ASSERT_TRUE(MakeFileWithFFmpeg(wave, {"-c:a", "pcm_s16le"}, 1.0));
    for (const bool faststart : {false, true}) {
        SCOPED_TRACE(faststart ? "movie first" : "media first");
        const QString file = path(faststart ? "alac fast.m4a" : "alac.m4a");
        QStringList arguments{"-i", wave, "-c:a", "alac", "-metadata", "title=Lossless"};
        if (faststart)
            arguments << "-movflags" << "+faststart";
        ASSERT_TRUE(RunFFmpeg(arguments << "-y" << file));
        TFile host(file, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = &host;
        TFIO_FileProperties properties;
        ASSERT_EQ(AacGetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, nullptr), 0);
        EXPECT_TRUE(ExternalDecoder(properties));
        EXPECT_EQ(properties.bitsPerSample, -32);
        EXPECT_EQ(properties.sampleRate, 44100);
        EXPECT_EQ(properties.channels, 2);
        EXPECT_EQ(FrameCount(properties), 44100);
        EXPECT_EQ(TestMetadataToItems(Metadata(properties)).value(0).second, QByteArray("Lossless"));
        void* reader = AacOpenRead(hostFile, &properties, 0);
        ASSERT_NE(reader, nullptr);
        EXPECT_TRUE(IsOwnHandle(reader));
        char buffer[64];
        double progress = 0.0;
        EXPECT_EQ(AacRead(reader, buffer, 4, &progress, INT_MAX), 0);
        EXPECT_EQ(AacCloseRead(reader), 0);
        const QString raw = path("decoded.raw");
        ASSERT_TRUE(m_entry->info.fileDecoder(file, raw, nullptr, 1.0));
        // Lossless, and float holds every 16-bit value exactly.
        const QByteArray decoded = ReadAll(raw);
        EXPECT_TRUE(decoded == DecodeRawWithFFmpeg(wave, -32));
    }
}

TEST_F(AacFiles, LibraryWritesByPathAndThroughTheSink)
{
    struct TCase
    {
        const char* name;
        int32_t fileKind;
        int channels;
        int rate;
        bool tagged; // MP4 files carry the tags
    };
    const TCase cases[] = {
        {"path.m4a", 1, 2, 44100, true},
        {"path.mp4", 1, 1, 48000, true},
        {"adts.aac", 1, 2, 44100, false},
        {"sink.m4a", 0, 2, 44100, false},
        {"sink.aac", 0, 6, 48000, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties = EncoderProperties(c.channels, c.rate, WithEncoder(0, c.fileKind).toBytes(),
                                                           TestItemsToMetadata({{"\xA9nam", "Encoded Here"}}));
        const std::vector<float> input = Sine(c.channels, c.rate * 2, c.rate, 440.0, 0.5);
        const QString file = path(c.name);
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 3000, &error)) << error.toStdString();
        const std::vector<float> decoded = ffmpegFloats(file);
        // MP4 trims the encoder's delay by its edit list; ADTS keeps it.
        EXPECT_NEAR(double(decoded.size()), double(input.size()), 2048.0 * c.channels);
        EXPECT_NEAR(20 * std::log10(Rms(decoded.data(), decoded.size())), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
        EXPECT_EQ(MediaInfo(file).contains(QStringLiteral("Encoded Here")), c.tagged);
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_EQ(back.propertiesResult, 0);
        EXPECT_EQ(back.properties.channels, c.channels);
    }
}

TEST_F(AacFiles, HeAacIsRefusedWithAMessage)
{
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    TAacSettings settings;
    settings.type = int32_t(EAacType::HighEfficiency);
    Settings(properties) = settings.toBytes();
    QString error;
    EXPECT_FALSE(WriteThroughHost(*m_entry, properties, path("he.m4a"), Sine(2, 1000, 44100, 440, 0.3), 1000,
                                  &error));
    EXPECT_EQ(error, QStringLiteral("HE-AAC encoding is not available."));
    Settings(properties) = QByteArray(28, '\0');
    const QByteArray utf8 = path("x.m4a").toUtf8();
    EXPECT_EQ(AacOpenWrite(utf8.constData(), &properties, nullptr, nullptr), nullptr);
}

TEST_F(AacFiles, ExternalEncoderLeavesNoRawFileOnAnyWay)
{
    TFIO_FileProperties properties =
        EncoderProperties(2, 44100, WithEncoder(1).toBytes(),
                          TestItemsToMetadata({{"\xA9nam", "External"}, {"\xA9" "ART", "Someone"}}));
    const std::vector<float> input = Sine(2, 44100, 44100, 440.0, 0.5);
    const QString file = path("external.m4a");
    QString error;
    ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 4096, &error)) << error.toStdString();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("external.m4a")});
    const TMp4ItemList items = ReadMp4ItemsFromPath(file);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].second, QByteArray("External"));
    const std::vector<float> decoded = ffmpegFloats(file);
    EXPECT_NEAR(double(decoded.size()), double(input.size()), 2048.0 * 2);
    EXPECT_GT(MiddleSnr(input, decoded), 15.0);

    // Without the FFmpeg program the encoding fails, and still leaves no raw file.
    FFmpeg::SetExecutablePathOverride(QString());
    QFile::remove(file);
    EXPECT_FALSE(WriteThroughHost(*m_entry, properties, file, input, 4096, &error));
    EXPECT_EQ(error, EncoderFailureText());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(AacFiles, DamagedFilesAreRefusedOrEndEarly)
{
    const QString whole = path("whole.m4a");
    ASSERT_TRUE(MakeFileWithFFmpeg(whole, {"-c:a", "aac"}, 1.0));
    const QString adts = path("whole.aac");
    ASSERT_TRUE(MakeFileWithFFmpeg(adts, {"-c:a", "aac"}, 1.0));
    const QByteArray mp4Bytes = ReadAll(whole);
    const QByteArray adtsBytes = ReadAll(adts);
    const QByteArray scrambled = Scrambled(adtsBytes, adtsBytes.size() / 2, 11, 0x5A);
    struct TCase
    {
        const char* name;
        const char* file;
        QByteArray bytes;
        bool opens;
    };
    const TCase cases[] = {
        {"garbage", "g.m4a", QByteArray(5000, 'g'), false},
        {"movie atom cut off", "c.m4a", mp4Bytes.left(mp4Bytes.size() - 300), false},
        {"ADTS cut in half", "h.aac", adtsBytes.left(adtsBytes.size() / 2), true},
        {"ADTS scrambled behind its middle", "s.aac", scrambled, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.file);
        ASSERT_TRUE(Put(file, c.bytes));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_EQ(decoded.propertiesResult == 0 && decoded.opened, c.opens);
        EXPECT_LE(decoded.samples.size(), size_t(44100 * 2 + 4096));
    }
}

} // namespace
