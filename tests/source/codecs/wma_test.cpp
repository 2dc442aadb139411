// Windows Media through FFmpeg: the settings record and the choice of a codec
// format (on made-up codec tables), the codec table FFmpeg offers, reading
// FFmpeg's WMA files and the audio of a WMV file with their attributes,
// writing through the host's order checked by FFmpeg, two passes, and
// damaged files.

#include "codec_test_files.h"

#include "source/codecs/properties_fields.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "source/codecs/wma/wm_attributes.h"
#include "source/codecs/wma/wm_runtime.h"
#include "source/codecs/wma/wma_entry.h"
#include "tests/support/test_files.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

TWmCodecFormat Format(int32_t index, int32_t rate, int32_t channels, int32_t bitRate, int32_t vbr = 0,
                      int32_t passes = 1, int32_t quality = 0, int32_t bits = 16)
{
    TWmCodecFormat format;
    format.formatIndex = index;
    format.formatTag = 0x161;
    format.sampleRate = rate;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.bitRate = bitRate;
    format.vbr = vbr;
    format.passes = passes;
    format.quality = quality;
    return format;
}

QList<TWmCodecInfo> TableOf(const QList<TWmCodecFormat>& formats, int32_t tag = 0x161)
{
    TWmCodecInfo info;
    info.name = QStringLiteral("test codec");
    info.formatTag = tag;
    info.formats = formats;
    for (TWmCodecFormat& format : info.formats)
        format.formatTag = tag;
    return {info};
}

TEST(WmaSettings, RecordAndItsDescription)
{
    TWmaSettings settings;
    settings.bitRate = 192000;
    settings.constrained = 1;
    const QByteArray bytes = settings.toBytes();
    ASSERT_EQ(bytes.size(), 200);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 900);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 4), 353);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 20), 192000);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 36), 1);
    EXPECT_EQ(bytes.mid(40), QByteArray(160, '\0'));

    TWmaSettings variable;
    variable.vbr = 1;
    struct TCase
    {
        QByteArray settings;
        QString text;
        double estimate;
        double channels;
    };
    const TCase cases[] = {
        {TWmaSettings().toBytes(), "CBR 128 kbps", 16000.0 / 176400.0, 2.0},
        {variable.toBytes(), "VBR", 16000.0 / 176400.0, 2.0},
        {TWmaSettings().toBytes().left(199), "", 0.0, 0.0},
    };
    for (const TCase& c : cases) {
        TFIO_FileProperties properties;
        properties.channels = 2;
        properties.sampleRate = 44100;
        properties.bitsPerSample = 16;
        Settings(properties) = c.settings;
        QString text = QStringLiteral("Preset ");
        EXPECT_EQ(WmaEncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QStringLiteral("Preset ") + c.text);
        EXPECT_DOUBLE_EQ(WmaEstimate(0, &properties), c.estimate);
        EXPECT_DOUBLE_EQ(WmaEstimate(1, &properties), c.channels);
        EXPECT_EQ(WmaEncoderSettings(nullptr, &properties, 1, nullptr), 0);
        EXPECT_EQ(Settings(properties).size(), 200);
    }
    EXPECT_EQ(WmPresentationTime(176400, 176400), 10000000);
    EXPECT_EQ(WmPresentationTime(88200, 176400), 5000000);
}

TEST(WmaSettings, FindFormatTakesTheNearestBitRate)
{
    const QList<TWmCodecInfo> table =
        TableOf({Format(0, 44100, 2, 64000), Format(1, 44100, 2, 96000), Format(2, 44100, 2, 160000),
                 Format(3, 44100, 1, 128000), Format(4, 44100, 2, 127999), Format(5, 44100, 2, 128000, 1, 1, 90),
                 Format(6, 44100, 2, 128000, 1, 1, 98)});
    struct TCase
    {
        const char* name;
        int32_t bitRate, channels, vbr, quality, tag;
        int32_t expected;
    };
    const TCase cases[] = {
        {"exact", 96000, 2, 0, 0, 0x161, 1},
        {"nearest", 120000, 2, 0, 0, 0x161, 4},
        {"nearest of equals is the first", 80000, 2, 0, 0, 0x161, 0},
        {"variable needs its quality", 128000, 2, 1, 98, 0x161, 6},
        {"variable without that quality", 128000, 2, 1, 50, 0x161, -1},
        {"no such channels", 128000, 6, 0, 0, 0x161, -1},
        {"unknown codec", 128000, 2, 0, 0, 0x163, -1},
    };
    for (const TCase& c : cases) {
        TWmaSettings settings;
        settings.bitRate = c.bitRate;
        settings.channels = c.channels;
        settings.vbr = c.vbr;
        settings.quality = c.quality;
        settings.formatTag = c.tag;
        EXPECT_EQ(settings.findFormat(table), c.expected) << c.name;
    }
    EXPECT_EQ(FindWmCodecByTag(table, 0x161), 0);
    EXPECT_EQ(FindWmCodecByTag(table, 0x160), -1);
}

TEST(WmaSettings, FitToCodecKeepsWhatItCanAndPrefersTheSource)
{
    const TSamplePattern monoSource(kFormatInt16, 1, 48000);
    struct TCase
    {
        const char* name;
        QList<TWmCodecFormat> formats;
        int32_t expectedChannels, expectedRate, expectedBitRate, expectedQuality;
    };
    const TCase cases[] = {
        {"a mono candidate at 44.1 kHz", {Format(0, 44100, 2, 128000), Format(1, 44100, 1, 64000), Format(2, 48000, 1, 48000)},
         1, 44100, 64000, 75},
        {"mono only at 48 kHz", {Format(0, 44100, 2, 128000), Format(1, 48000, 1, 48000), Format(2, 32000, 1, 32000)},
         1, 48000, 48000, 75},
        {"no mono, no 44.1 kHz", {Format(0, 32000, 2, 96000), Format(1, 22050, 6, 96000), Format(2, 22050, 2, 64000)},
         2, 22050, 64000, 75},
        {"nothing at all", {}, 2, 44100, 128000, 75},
    };
    for (const TCase& c : cases) {
        TWmaSettings settings;
        settings.channels = 8; // 7.1, which no codec here has
        settings.sampleRate = 44100;
        settings.quality = 100;
        settings.fitToCodec(0x161, monoSource, TableOf(c.formats));
        EXPECT_EQ(settings.channels, c.expectedChannels) << c.name;
        EXPECT_EQ(settings.sampleRate, c.expectedRate) << c.name;
        EXPECT_EQ(settings.bitRate, c.expectedBitRate) << c.name;
        EXPECT_EQ(settings.quality, c.expectedQuality) << c.name;
        EXPECT_EQ(settings.formatTag, 0x161);
    }
    // A codec with only one-pass variable formats turns the settings variable, with its last quality.
    TWmaSettings settings;
    settings.fitToCodec(0x162, monoSource,
                        TableOf({Format(0, 44100, 2, 128000, 1, 1, 90), Format(1, 44100, 2, 128000, 1, 1, 98)}, 0x162));
    EXPECT_EQ(settings.vbr, 1);
    EXPECT_EQ(settings.quality, 98);
    // An unknown codec changes nothing else; a matching format changes nothing at all.
    TWmaSettings unknown;
    unknown.channels = 5;
    unknown.fitToCodec(0x170, monoSource, TableOf({Format(0, 44100, 2, 128000)}));
    EXPECT_EQ(unknown.formatTag, 0x170);
    EXPECT_EQ(unknown.channels, 5);
}

TEST(WmaEntry, RecordsProbesAndTags)
{
    const std::unique_ptr<TFileFormatEntry> audio = MakeEntry(&WmaFileTypeEntry, 0);
    const std::unique_ptr<TFileFormatEntry> video = MakeEntry(&WmaFileTypeEntry, 1);
    ASSERT_TRUE(audio && video);
    EXPECT_EQ(MakeEntry(&WmaFileTypeEntry, 2), nullptr);
    EXPECT_EQ(audio->info.flags, 0x280Fu);
    EXPECT_EQ(audio->info.typeId, 10);
    EXPECT_EQ(audio->info.readSuffixes, QStringLiteral("wma|asf"));
    EXPECT_EQ(video->info.flags, 0x2005u);
    EXPECT_EQ(video->info.typeId, 31);
    EXPECT_EQ(video->info.longName, QStringLiteral("Windows Media Video - Audio Track (WMV)"));
    EXPECT_EQ(audio->info.probe(nullptr, nullptr, 0, "ASF"), 1);
    EXPECT_EQ(audio->info.probe(nullptr, nullptr, 0, "wmv"), 0);
    EXPECT_EQ(video->info.probe(nullptr, nullptr, 0, "WMV"), 1);

    const std::span<const TTagFieldRow> table = WmAttributeTable();
    ASSERT_EQ(table.size(), 62u);
    EXPECT_EQ(table[0].key, QByteArray("Title"));
    EXPECT_EQ(table[9].key, QByteArray("-"));
    EXPECT_EQ(table[60].key, QByteArray("WM/ToolVersion"));
    EXPECT_TRUE(table[61].key.isEmpty());

    TFIO_FileProperties properties;
    EXPECT_EQ(WmaEditMetadata(0, &properties, 1, nullptr, nullptr), 1);
    QString value = QStringLiteral("Writer");
    EXPECT_EQ(WmaEditMetadata(0, &properties, 3, "songWriter", &value), 0);
    value = QStringLiteral("Band");
    EXPECT_EQ(WmaEditMetadata(0, &properties, 3, "artist", &value), 0);
    EXPECT_EQ(WmaEditMetadata(0, &properties, 3, "Title", &value), -1);
    const TTagStringList tags = TagListFromBytes(Metadata(properties));
    EXPECT_EQ(tags.value(QStringLiteral("Author")), QStringLiteral("Writer"));
    EXPECT_EQ(tags.value(QStringLiteral("WM/AlbumArtist")), QStringLiteral("Band"));
    EXPECT_EQ(WmaEditMetadata(0, &properties, 1, nullptr, nullptr), 0);
    QString text;
    EXPECT_EQ(WmaEditMetadata(0, &properties, 2, "songWriter", &text), 0);
    EXPECT_EQ(text, QStringLiteral("Writer"));
    EXPECT_EQ(WmaEditMetadata(0, &properties, 4, nullptr, &text), 0);
    EXPECT_TRUE(text.contains(QStringLiteral("Primary artist for the album")));
    EXPECT_EQ(WmaEditMetadata(0, &properties, 0, nullptr, nullptr), -1); // no tag editor installed
}

class WmaFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (FFmpeg::ExecutablePath().isEmpty())
            GTEST_SKIP() << "no ffmpeg program";
        ASSERT_TRUE(WmInitRuntime(true));
        m_audio = MakeEntry(&WmaFileTypeEntry, 0);
        m_video = MakeEntry(&WmaFileTypeEntry, 1);
        ASSERT_TRUE(m_audio && m_video);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
    std::unique_ptr<TFileFormatEntry> m_audio;
    std::unique_ptr<TFileFormatEntry> m_video;
};

TEST_F(WmaFiles, FFmpegsCodecsMakeTheTable)
{
    const QList<TWmCodecInfo>& table = WmCodecTable();
    ASSERT_FALSE(table.isEmpty());
    EXPECT_EQ(table[0].formatTag, 0x161);
    EXPECT_TRUE(WmInitRuntime(false)); // once only
    for (const TWmCodecInfo& codec : table) {
        ASSERT_FALSE(codec.formats.isEmpty());
        for (qsizetype i = 0; i < codec.formats.size(); ++i) {
            EXPECT_EQ(codec.formats[i].formatIndex, i);
            EXPECT_EQ(codec.formats[i].passes, 1);
            EXPECT_EQ(codec.formats[i].vbr, 0);
        }
    }
    // The default settings name a format that exists.
    EXPECT_GE(TWmaSettings().findFormat(), 0);
}

TEST_F(WmaFiles, ReadsFFmpegsFilesWithTheirAttributes)
{
    struct TCase
    {
        const char* name;
        int rate;
        int channels;
        bool video;
    };
    const TCase cases[] = {
        {"stereo.wma", 44100, 2, false},
        {"mono.asf", 22050, 1, false},
        {"clip.wmv", 48000, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        QStringList arguments;
        if (c.video)
            arguments << "-f" << "lavfi" << "-i" << "testsrc=size=32x32:rate=5:duration=1" << "-c:v" << "wmv2";
        arguments << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=700:sample_rate=%1:duration=1").arg(c.rate)
                  << "-ac" << QString::number(c.channels) << "-c:a" << "wmav2" << "-b:a" << "96k" << "-metadata"
                  << "title=Wm Title" << "-metadata" << "author=Wm Author" << "-metadata" << "WM/AlbumTitle=Wm Album"
                  << "-metadata" << "WM/Mood=Calm" << "-y" << file;
        ASSERT_TRUE(RunFFmpeg(arguments));
        const TFileFormatEntry& entry = c.video ? *m_video : *m_audio;
        const TDecodedFile decoded = DecodeThroughEntrySlots(entry, file, 700);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, 16);
        EXPECT_EQ(BitRate(decoded.properties), 96000);
        EXPECT_EQ(DataSize(decoded.properties), QFileInfo(file).size());
        EXPECT_NEAR(double(decoded.properties.frameCount), double(c.rate), c.rate * 0.1); // the declared length
        EXPECT_LE(decoded.largestRead, 700);
        EXPECT_EQ(decoded.lastRead, 0);
        const TTagStringList tags = TagListFromBytes(Metadata(decoded.properties));
        EXPECT_EQ(tags.value(QStringLiteral("Title")), QStringLiteral("Wm Title"));
        EXPECT_EQ(tags.value(QStringLiteral("Author")), QStringLiteral("Wm Author"));
        EXPECT_EQ(tags.value(QStringLiteral("WM/AlbumTitle")), QStringLiteral("Wm Album"));
        EXPECT_EQ(tags.value(QStringLiteral("WM/Mood")), QStringLiteral("Calm"));
        // FFmpeg's decoder on both sides; 16-bit rounding apart.
        const std::vector<float> reference = DecodedToFloat(
            [&] { const QByteArray raw = DecodeRawWithFFmpeg(file, 16); return std::vector<char>(raw.begin(), raw.end()); }(),
            16);
        EXPECT_EQ(decoded.samples.size(), reference.size());
        EXPECT_LT(LargestDifference(decoded.samples, reference), 2.5 / 32768.0);
    }
}

TEST_F(WmaFiles, WrittenFilesDecodeWithFFmpegWithTheirTags)
{
    struct TCase
    {
        const char* name;
        int sourceChannels;
        int sourceRate;
        TWmaSettings settings;
    };
    TWmaSettings mono22;
    mono22.channels = 1;
    mono22.sampleRate = 22050;
    mono22.bitRate = 48000;
    TWmaSettings firstCodec;
    firstCodec.formatTag = 0x160;
    const TCase cases[] = {
        {"stereo defaults", 2, 44100, TWmaSettings()},
        {"mono 48 kHz source into 22.05 kHz mono", 1, 48000, mono22},
        {"the first codec", 2, 44100, firstCodec},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTagStringList tags;
        tags.set(QStringLiteral("Title"), QStringLiteral("%FilePath1%"));
        tags.set(QStringLiteral("WM/AlbumTitle"), QStringLiteral("Album Written"));
        tags.set(QStringLiteral("Author"), QStringLiteral("Author Written"));
        TFIO_FileProperties properties =
            EncoderProperties(c.sourceChannels, c.sourceRate, c.settings.toBytes(), tags.toByteArray());
        const std::vector<float> input = Sine(c.sourceChannels, c.sourceRate * 2, c.sourceRate, 440.0, 0.5);
        const QString file = path("Song 1.wma");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_audio, properties, file, input, 3333, &error)) << error.toStdString();
        const TDecodedFile back = DecodeThroughEntrySlots(*m_audio, file);
        ASSERT_EQ(back.propertiesResult, 0);
        EXPECT_EQ(back.properties.channels, c.settings.channels);
        EXPECT_EQ(back.properties.sampleRate, c.settings.sampleRate);
        const TTagStringList read = TagListFromBytes(Metadata(back.properties));
        EXPECT_EQ(read.value(QStringLiteral("Title")), QStringLiteral("Song 1"));
        EXPECT_EQ(read.value(QStringLiteral("WM/AlbumTitle")), QStringLiteral("Album Written"));
        EXPECT_EQ(read.value(QStringLiteral("Author")), QStringLiteral("Author Written"));
        const QString info = MediaInfo(file);
        EXPECT_TRUE(info.contains(QStringLiteral("Album Written")));
        EXPECT_TRUE(info.contains(QStringLiteral("wmav")));
        const std::vector<float> decoded = DecodeWithFFmpeg(file, c.settings.channels);
        // Two seconds at the format's rate, give or take a codec frame and the encoder's delay.
        const double expected = 2.0 * c.settings.sampleRate * c.settings.channels;
        EXPECT_NEAR(double(decoded.size()), expected, 4096.0 * c.settings.channels);
        EXPECT_NEAR(20 * std::log10(Rms(decoded.data(), decoded.size())), 20 * std::log10(0.5 / std::sqrt(2.0)), 1.0);
        QFile::remove(file);
    }
}

TEST_F(WmaFiles, TwoPassesWriteNothingUntilTheEndAndLeaveNoTemporaryFile)
{
    const QString temporary = path("temporary");
    ASSERT_TRUE(QDir().mkpath(temporary));
    TWmWriteRequest request;
    request.codecIndex = 0;
    request.formatIndex = TWmaSettings().findFormat();
    request.passes = 2;
    request.bitsPerSample = 24;
    request.tagKeys = {QStringLiteral("Title")};
    request.tagTypes = {QStringLiteral("s")};
    request.tagValues = {QStringLiteral("Two Passes")};
    const QString file = path("two.wma");
    int32_t failure = -1;
    TWmWriterContext* writer = WmOpenWriter(file, temporary, request, &failure);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(failure, 0);
    const qint64 afterOpen = QFileInfo(file).size();
    // 24-bit samples, three bytes each.
    std::vector<uint8_t> samples(3 * 2 * 44100);
    for (size_t i = 0; i < samples.size() / 3; ++i) {
        const int32_t value = int32_t(2000000 * std::sin(double(i / 2) * 0.05));
        samples[3 * i] = uint8_t(value);
        samples[3 * i + 1] = uint8_t(value >> 8);
        samples[3 * i + 2] = uint8_t(value >> 16);
    }
    for (int block = 0; block < 4; ++block)
        ASSERT_EQ(WmWriteSamples(writer, samples.data(), int32_t(samples.size())), 0);
    EXPECT_EQ(QFileInfo(file).size(), afterOpen);
    EXPECT_EQ(QDir(temporary).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(WmWriteSamples(writer, samples.data(), 4), kWmWriteFailed); // not a whole frame
    EXPECT_EQ(WmCloseWriter(writer), 0);
    EXPECT_TRUE(QDir(temporary).entryList(QDir::Files).isEmpty());
    const std::vector<float> decoded = DecodeWithFFmpeg(file, 2);
    EXPECT_NEAR(double(decoded.size()), 4.0 * 44100 * 2, 4096.0 * 2);
    EXPECT_NEAR(Rms(decoded.data(), decoded.size()), 2000000.0 / 8388608.0 / std::sqrt(2.0), 0.02);
    EXPECT_TRUE(MediaInfo(file).contains(QStringLiteral("Two Passes")));
}

TEST_F(WmaFiles, FailuresKeepOrRemoveWhatTheyShould)
{
    // A codec the table does not hold: no writer, and a file already there stays.
    const QString kept = path("kept.wma");
    ASSERT_TRUE(Put(kept, QByteArray("the user's file")));
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    TWmaSettings lossless;
    lossless.formatTag = 0x163;
    Settings(properties) = lossless.toBytes();
    QString error;
    EXPECT_FALSE(WriteThroughHost(*m_audio, properties, kept, Sine(2, 1000, 44100, 440, 0.3), 1000, &error));
    EXPECT_EQ(ReadAll(kept), QByteArray("the user's file"));

    // A writer that cannot make its file names the failing step.
    Settings(properties) = TWmaSettings().toBytes();
    const QByteArray nowhere = path("no/such/folder/x.wma").toUtf8();
    QString text;
    EXPECT_EQ(WmaOpenWrite(nowhere.constData(), &properties, &text, nullptr), nullptr);
    EXPECT_EQ(text, QStringLiteral("Windows Media Audio File Error 17"));

    // A negative total at the end removes the written file.
    const QByteArray discarded = path("discarded.wma").toUtf8();
    void* writer = WmaOpenWrite(discarded.constData(), &properties, nullptr, nullptr);
    ASSERT_NE(writer, nullptr);
    const std::vector<float> left(4096, 0.1f), right(4096, -0.1f);
    const float* channels[] = {left.data(), right.data()};
    int32_t done = 0;
    ASSERT_EQ(WmaWrite(writer, channels, 4096, &done, nullptr, nullptr), 0);
    EXPECT_EQ(done, 4096);
    EXPECT_EQ(WmaFinishWrite(writer, -1, nullptr, nullptr), 0);
    EXPECT_FALSE(QFileInfo::exists(path("discarded.wma")));

    // An encoder dropped before its end removes its unfinished file.
    {
        TWmaFileEncoder encoder(TWmaSettings(), TTagStringList(), path("dropped.wma"),
                                TSamplePattern(kFormatInt16, 2, 44100), 1.0);
        ASSERT_TRUE(encoder.open(true, nullptr));
        EXPECT_TRUE(QFileInfo::exists(path("dropped.wma")));
        EXPECT_TRUE(encoder.errorText(kWmTemporaryFileFailed).startsWith(QStringLiteral("There is not enough disk space")));
        EXPECT_EQ(encoder.errorText(kWmWriteFailed), EncoderFailureText());
    }
    EXPECT_FALSE(QFileInfo::exists(path("dropped.wma")));
}

TEST_F(WmaFiles, DamagedFilesAreRefusedOrEndEarly)
{
    const QString whole = path("whole.wma");
    ASSERT_TRUE(MakeFileWithFFmpeg(whole, {"-c:a", "wmav2"}, 1.0));
    const QByteArray bytes = ReadAll(whole);
    const QByteArray scrambled = Scrambled(bytes, bytes.size() / 2, 13, 0x77);
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    const TCase cases[] = {
        {"garbage", QByteArray(6000, 'w'), false},
        {"header cut", bytes.left(200), false},
        {"cut in half", bytes.left(bytes.size() / 2), true},
        {"scrambled behind the middle", scrambled, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("damaged.wma");
        ASSERT_TRUE(Put(file, c.bytes));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_audio, file);
        EXPECT_EQ(decoded.propertiesResult == 0 && decoded.opened, c.opens);
        EXPECT_LE(decoded.samples.size(), size_t(2 * 44100 + 8192));
    }
}

} // namespace
