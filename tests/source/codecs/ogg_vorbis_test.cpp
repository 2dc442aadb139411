// The Ogg Vorbis entry: its record and small operations, reading files that
// FFmpeg's libvorbis encoder made, writing through the host's order checked
// by FFmpeg's decoder, tags both ways, and damaged files; reading oggenc's
// files and writing files that oggdec decodes.

#include "codec_test_files.h"

#include "source/codecs/ogg/ogg_vorbis_entry.h"
#include "source/codecs/ogg/vorbis_library.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

namespace {

TEST(OggVorbisEntry, RecordAndSmallOperations)
{
    const std::unique_ptr<TFileFormatEntry> entry = MakeEntry(&OggVorbisEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->info.flags, 0x2803u);
    EXPECT_EQ(entry->info.typeId, 16);
    EXPECT_EQ(entry->info.declaredValue, 64);
    EXPECT_EQ(entry->info.key, QByteArray("ogg"));
    EXPECT_EQ(entry->info.longName, QStringLiteral("Ogg Vorbis"));
    EXPECT_NE(entry->info.metadataFunction, nullptr);
    EXPECT_EQ(entry->info.capabilityQuery, nullptr);
    EXPECT_EQ(MakeEntry(&OggVorbisEntry, 1), nullptr);
    EXPECT_EQ(OggVorbisProbe(nullptr, nullptr, 0, "OGG"), 1);
    EXPECT_EQ(OggVorbisProbe(nullptr, nullptr, 0, "oga"), 0);
    EXPECT_EQ(OggVorbisProbe(nullptr, nullptr, 0, nullptr), 0);

    struct TCase
    {
        int32_t rate, channels, expectedRate, expectedChannels, result;
    };
    const TCase cases[] = {
        {96000, 8, 44100, 6, 0}, {48000, 2, 48000, 2, 1}, {16000, 6, 16000, 6, 1}, {11025, 1, 44100, 1, 0},
        {22050, 7, 22050, 6, 0},
    };
    for (const TCase& c : cases) {
        int32_t rate = c.rate, channels = c.channels;
        EXPECT_EQ(OggVorbisAdjustFormat(&rate, &channels), c.result) << c.rate << " " << c.channels;
        EXPECT_EQ(rate, c.expectedRate);
        EXPECT_EQ(channels, c.expectedChannels);
    }
    int32_t channels = 9;
    EXPECT_EQ(OggVorbisAdjustFormat(nullptr, &channels), 0);
    EXPECT_EQ(channels, 6);
}

TEST(OggVorbisEntry, SettingsBlockSizeDecidesEverything)
{
    TOggVorbisSettings average;
    average.mode = 0;
    average.bitRate = 192000;
    struct TCase
    {
        const char* name;
        QByteArray settings;
        double estimate;
        const char* description;
    };
    const TCase cases[] = {
        {"average 192k", average.toBytes(), 24000.0 / 176400.0, "CBR 192 kbps"},
        {"defaults", TOggVorbisSettings().toBytes(), 16000.0 / 176400.0, "VBR"},
        {"51 bytes", TOggVorbisSettings().toBytes().left(51), 0.0, "unchanged"},
        {"53 bytes", TOggVorbisSettings().toBytes() + QByteArray(1, '\0'), 0.0, "unchanged"},
        {"empty", QByteArray(), 0.0, "unchanged"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties;
        properties.channels = 2;
        properties.sampleRate = 44100;
        Settings(properties) = c.settings;
        EXPECT_DOUBLE_EQ(OggVorbisEstimate(0, &properties), c.estimate);
        EXPECT_DOUBLE_EQ(OggVorbisEstimate(1, &properties), 0.0);
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(OggVorbisEncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QString::fromUtf8(c.description));
        const bool valid = c.settings.size() == TOggVorbisSettings::kSize;
        EXPECT_EQ(OggVorbisEncoderSettings(nullptr, &properties, 1, nullptr), 0);
        EXPECT_EQ(Settings(properties), valid ? c.settings : TOggVorbisSettings().toBytes());
        // No dialog is installed: nothing can be accepted, nothing changes.
        EXPECT_EQ(OggVorbisEncoderSettings(nullptr, &properties, 0, nullptr), -1);
    }
    const QByteArray bytes = average.toBytes();
    ASSERT_EQ(bytes.size(), 52);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 4), 192000);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 8), 600);
}

class OggVorbisFiles : public TEntryFilesTest<&OggVorbisEntry>
{
protected:
    void SetUp() override
    {
        TEntryFilesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadVorbisLibraries()) << "libvorbis should load from the distribution";
    }
};

TEST_F(OggVorbisFiles, ReadsFilesOfFFmpegsLibvorbisEncoder)
{
    struct TCase
    {
        const char* name;
        int rate;
        int channels;
        QStringList options;
        uint32_t framesPerCall;
        std::vector<int> channelOrder; // FFmpeg's channel c is the file's channelOrder[c]
    };
    const TCase cases[] = {
        {"q5.ogg", 44100, 2, {"-c:a", "libvorbis", "-q:a", "5"}, 4096, {0, 1}},
        {"mono.ogg", 22050, 1, {"-c:a", "libvorbis", "-b:a", "48k"}, 333, {0}},
        // Vorbis keeps 5.1 as L, C, R, rear L, rear R, LFE; FFmpeg hands out L, R, C, LFE, rear L, rear R.
        {"six.ogg", 48000, 6, {"-c:a", "libvorbis", "-q:a", "3"}, 100000, {0, 2, 1, 5, 3, 4}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, c.options, 1.5, c.rate, c.channels));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, c.framesPerCall);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, 16);
        EXPECT_EQ(decoded.lastRead, 0);
        EXPECT_LE(decoded.largestRead, int32_t(c.framesPerCall));
        EXPECT_DOUBLE_EQ(decoded.progress, 1.0);
        const std::vector<float> unordered = DecodeWithFFmpeg(file, c.channels);
        std::vector<float> reference(unordered.size());
        for (size_t i = 0; i < unordered.size(); ++i)
            reference[i - i % c.channels + size_t(c.channelOrder[i % c.channels])] = unordered[i];
        // The granule position of the last page trims the last block, as FFmpeg does.
        EXPECT_EQ(decoded.samples.size(), reference.size());
        EXPECT_EQ(decoded.samples.size(), size_t(c.rate * 3 / 2 * c.channels));
        // Both decode the same packets; 16-bit output differs by rounding only.
        EXPECT_LT(LargestDifference(decoded.samples, reference), 3.0 / 32768.0);
    }
}

TEST_F(OggVorbisFiles, CommentsAreReadIntoTheTagList)
{
    const QString file = path("tagged.ogg");
    ASSERT_TRUE(MakeFileWithFFmpeg(file, {"-c:a", "libvorbis", "-metadata", "title=Song", "-metadata", "artist=A",
                                          "-metadata", "genre=Ambient"},
                                   0.3));
    TFile host(file, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TFIO_FileProperties properties;
    Metadata2(properties) = "stale";
    ASSERT_EQ(OggVorbisGetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, nullptr), 0);
    EXPECT_TRUE(Metadata2(properties).isEmpty());
    const TTagStringList tags = TagListFromBytes(Metadata(properties));
    EXPECT_EQ(tags.value(QStringLiteral("TITLE")), QStringLiteral("Song"));
    EXPECT_EQ(tags.value(QStringLiteral("ARTIST")), QStringLiteral("A"));
    EXPECT_EQ(tags.value(QStringLiteral("GENRE")), QStringLiteral("Ambient"));
    EXPECT_GT(BitRate(properties), 0);
}

TEST_F(OggVorbisFiles, WrittenFilesDecodeWithFFmpegToTheInput)
{
    TOggVorbisSettings average;
    average.mode = 0;
    average.bitRate = 160000;
    struct TCase
    {
        const char* name;
        TOggVorbisSettings settings;
        int channels;
        int rate;
        int32_t blockFrames;
    };
    const TCase cases[] = {
        {"quality stereo", TOggVorbisSettings(), 2, 44100, 4096},
        {"average stereo", average, 2, 48000, 1000},
        {"quality mono", TOggVorbisSettings(), 1, 22050, 777},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = c.rate;
        properties.bitsPerSample = 16;
        Settings(properties) = c.settings.toBytes();
        const std::vector<float> input = NoisySine(c.channels, c.rate * 2, c.rate, 440.0, 0.5);
        const QString file = path("written.ogg");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, c.blockFrames, &error)) << error.toStdString();
        const std::vector<float> decoded = DecodeWithFFmpeg(file, c.channels);
        // The host never makes the ending call itself: the stream still ends
        // with its last page and the exact length. (FFmpeg trims a stream of
        // one audio page wrongly, so the signal fills several.)
        EXPECT_EQ(decoded.size(), input.size());
        EXPECT_GT(MiddleSnr(input, decoded), 25.0);
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_EQ(back.samples.size(), input.size());
        EXPECT_EQ(back.properties.sampleRate, c.rate);
    }
}

TEST_F(OggVorbisFiles, TagsAreWrittenAsCommentsWithTheFileNameTitle)
{
    TTagStringList tags;
    tags.set(QStringLiteral("TITLE"), QStringLiteral("%FilePath1%"));
    tags.set(QStringLiteral("ARTIST"), QStringLiteral("Ünïcode Artist"));
    TFIO_FileProperties properties = EncoderProperties(2, 44100, TOggVorbisSettings().toBytes(), tags.toByteArray());
    const QString file = path("My Song.take.ogg");
    ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, Sine(2, 20000, 44100, 300.0, 0.3), 4096));
    TFile host(file, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TFIO_FileProperties back;
    ASSERT_EQ(OggVorbisGetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &back, nullptr), 0);
    const TTagStringList read = TagListFromBytes(Metadata(back));
    EXPECT_EQ(read.value(QStringLiteral("TITLE")), QStringLiteral("My Song.take"));
    EXPECT_EQ(read.value(QStringLiteral("ARTIST")), QStringLiteral("Ünïcode Artist"));
    EXPECT_TRUE(MediaInfo(file).contains(QStringLiteral("My Song.take")));
}

TEST_F(OggVorbisFiles, EveryFileGetsItsOwnSerialNumber)
{
    TFIO_FileProperties properties;
    properties.channels = 1;
    properties.sampleRate = 44100;
    Settings(properties) = TOggVorbisSettings().toBytes();
    const std::vector<float> input = Sine(1, 5000, 44100, 500.0, 0.2);
    ASSERT_TRUE(WriteThroughHost(*m_entry, properties, path("a.ogg"), input, 5000));
    ASSERT_TRUE(WriteThroughHost(*m_entry, properties, path("b.ogg"), input, 5000));
    // The serial number stands at bytes 14 to 17 of every page header.
    const QByteArray a = ReadAll(path("a.ogg")), b = ReadAll(path("b.ogg"));
    ASSERT_TRUE(a.startsWith("OggS") && b.startsWith("OggS"));
    EXPECT_NE(a.mid(14, 4), b.mid(14, 4));
}

TEST_F(OggVorbisFiles, ExplicitEndingCallAndWriteFailures)
{
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    Settings(properties) = TOggVorbisSettings().toBytes();
    const FIO_THostInfo host = MakeFioHostInfo();
    TFIO_PluginInfo info;
    ASSERT_EQ(OggVorbisEntry(0, &host, &info), 1);

    // The ending call with no frames writes the last pages; finishing adds nothing.
    const QString file = path("ended.ogg");
    TFileSink sink(file);
    void* writer = OggVorbisOpenWrite(&sink, &properties, nullptr, nullptr);
    ASSERT_NE(writer, nullptr);
    const std::vector<float> left(3000, 0.25f), right(3000, -0.25f);
    const float* channels[] = {left.data(), right.data()};
    int32_t done = 0;
    int64_t bytes = 0;
    ASSERT_EQ(OggVorbisWrite(writer, channels, 3000, &done, &bytes, nullptr), 0);
    EXPECT_EQ(done, 3000);
    EXPECT_EQ(OggVorbisWrite(writer, nullptr, 0, nullptr, &bytes, nullptr), 0);
    const int writesAtEnd = sink.writes;
    EXPECT_EQ(OggVorbisWrite(writer, channels, 10, &done, nullptr, nullptr), -1); // nothing after the end
    int64_t total = -1;
    EXPECT_EQ(OggVorbisFinishWrite(writer, 3000, &total, nullptr), 0);
    sink.close();
    EXPECT_EQ(sink.writes, writesAtEnd);
    EXPECT_EQ(total, QFileInfo(file).size());
    EXPECT_EQ(DecodeThroughEntrySlots(*m_entry, file).samples.size(), size_t(6000));
    EXPECT_FALSE(DecodeWithFFmpeg(file, 2).empty());

    // A sink that refuses the headers refuses the open.
    TFileSink failing(path("failing.ogg"));
    failing.failWrites = true;
    EXPECT_EQ(OggVorbisOpenWrite(&failing, &properties, nullptr, nullptr), nullptr);

    // Settings libvorbis refuses give the message.
    TOggVorbisSettings tooMuch;
    tooMuch.mode = 0;
    tooMuch.bitRate = 5000000;
    TFIO_FileProperties refused = properties;
    Settings(refused) = tooMuch.toBytes();
    TFileSink unused(path("refused.ogg"));
    QString error;
    EXPECT_EQ(OggVorbisOpenWrite(&unused, &refused, &error, nullptr), nullptr);
    EXPECT_EQ(error, QStringLiteral("The encoding settings are not compatible with the sample rate and number of channels."));

    // A null settings string refuses the open; any other size takes the defaults.
    TFIO_FileProperties noSettings = properties;
    Settings(noSettings) = QByteArray();
    EXPECT_EQ(OggVorbisOpenWrite(&unused, &noSettings, nullptr, nullptr), nullptr);
}

TEST_F(OggVorbisFiles, DamagedFilesFailOrEndEarlyWithoutACrash)
{
    const QString whole = path("whole.ogg");
    ASSERT_TRUE(MakeFileWithFFmpeg(whole, {"-c:a", "libvorbis", "-q:a", "4"}, 2.0));
    const QByteArray bytes = ReadAll(whole);
    const QByteArray scrambled = Scrambled(bytes, 6000, 5, 0x3C);
    QByteArray badHeader = bytes;
    badHeader[35] = char(badHeader[35] ^ 0xFF); // inside the identification header
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    const TCase cases[] = {
        {"garbage", QByteArray(10000, 'g'), false},
        {"empty", QByteArray(), false},
        {"first page only", bytes.left(58), false},
        {"cut inside the comment header", bytes.left(120), false},
        {"damaged identification header", badHeader, false},
        {"cut in half", bytes.left(bytes.size() / 2), true},
        {"scrambled audio", scrambled, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("damaged.OGG");
        ASSERT_TRUE(Put(file, c.bytes));
        // The probe looks only at the extension.
        EXPECT_EQ(OggVorbisProbe(nullptr, nullptr, 0, "OGG"), 1);
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_EQ(decoded.propertiesResult == 0 && decoded.opened, c.opens);
        EXPECT_LE(decoded.samples.size(), size_t(2 * 44100 * 2));
    }
}

TEST_F(OggVorbisFiles, MissingLibrariesFailEveryOperation)
{
    const QString file = path("fine.ogg");
    ASSERT_TRUE(MakeFileWithFFmpeg(file, {"-c:a", "libvorbis"}, 0.2));
    UnloadVorbisLibraries();
    SetVorbisLibraryOverride(QStringList{path("nowhere/libogg.so"), path("nowhere/libvorbis.so")});
    TFile host(file, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TFIO_FileProperties properties;
    EXPECT_EQ(OggVorbisGetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, nullptr), -1);
    EXPECT_EQ(OggVorbisOpenRead(hostFile, &properties, 0), nullptr);
    properties.channels = 2;
    properties.sampleRate = 44100;
    Settings(properties) = TOggVorbisSettings().toBytes();
    TFileSink sink(path("never.ogg"));
    EXPECT_EQ(OggVorbisOpenWrite(&sink, &properties, nullptr, nullptr), nullptr);
    SetVorbisLibraryOverride(std::nullopt);
    // The next call tries again and succeeds.
    EXPECT_EQ(OggVorbisGetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, nullptr), 0);
}

// The reference encoder and decoder of vorbis-tools.
class OggVorbisToolFiles : public TReferenceToolFilesTest<&OggVorbisEntry>
{
protected:
    OggVorbisToolFiles()
        : TReferenceToolFilesTest({{"oggenc", "vorbis-tools"}, {"oggdec", "vorbis-tools"}})
    {
    }
    void SetUp() override
    {
        TReferenceToolFilesTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(LoadVorbisLibraries()) << "libvorbis should load from the distribution";
    }
};

// Vorbis keeps the sound, not the samples: decoders may differ by rounding
// and the encoder by version, so the checks are the length (exact, from
// the granule positions), the waveform's correlation with the source (a
// shift, a swapped channel or a wrong block fails it) and its level.
TEST_F(OggVorbisToolFiles, ReadsFilesOfOggenc)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
        uint32_t framesPerCall;
    };
    const TCase cases[] = {
        {"quality 5 stereo", {"-q", "5"}, 44100, 2, 4096},
        {"managed 48k mono", {"-b", "48", "--managed"}, 22050, 1, 333},
        {"quality 0 stereo 48k", {"-q", "0"}, 48000, 2, 100000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.rate * 3 / 2 + 5;
        const std::vector<float> input = NoisySine(c.channels, frames, c.rate, 440.0, 0.5);
        const QString file = path("made.ogg");
        const QString source = sourceWave({c.channels, c.rate, 16, SamplesOfDepth(input, 16)});
        ASSERT_TRUE(RunReferenceTool("oggenc", QStringList{"-Q"} + c.options + QStringList{"-o", file, source}));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, c.framesPerCall);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.lastRead, 0);
        EXPECT_LE(decoded.largestRead, int32_t(c.framesPerCall));
        EXPECT_EQ(decoded.samples.size(), input.size());
        EXPECT_GT(MiddleCorrelation(input, decoded.samples), 0.99);
        EXPECT_NEAR(LevelDb(decoded.samples), LevelDb(input), 0.5);
    }
}

TEST_F(OggVorbisToolFiles, WrittenFilesDecodeWithOggdec)
{
    TOggVorbisSettings average;
    average.mode = 0;
    average.bitRate = 160000;
    struct TCase
    {
        const char* name;
        TOggVorbisSettings settings;
        int channels;
        int rate;
        int32_t blockFrames;
    };
    const TCase cases[] = {
        {"quality stereo", TOggVorbisSettings(), 2, 44100, 4096},
        {"average stereo", average, 2, 48000, 1000},
        {"quality mono", TOggVorbisSettings(), 1, 22050, 777},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TFIO_FileProperties properties = EncoderProperties(c.channels, c.rate, c.settings.toBytes(), {});
        const std::vector<float> input = NoisySine(c.channels, c.rate * 2 + 11, c.rate, 440.0, 0.5);
        const QString file = path("written.ogg");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, c.blockFrames, &error)) << error.toStdString();
        const QString wave = path("decoded.wav");
        ASSERT_TRUE(RunReferenceTool("oggdec", {"-Q", "-o", wave, file}));
        const TWaveData decoded = ReadWaveFile(wave);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_EQ(decoded.frames() * c.channels, int64_t(input.size()));
        const std::vector<char> bytes(decoded.samples.begin(), decoded.samples.end());
        const std::vector<float> samples = DecodedToFloat(bytes, decoded.bitsPerSample);
        EXPECT_GT(MiddleCorrelation(input, samples), 0.99);
        EXPECT_NEAR(LevelDb(samples), LevelDb(input), 0.5);
    }
}

} // namespace
