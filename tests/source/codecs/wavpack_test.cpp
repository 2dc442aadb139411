// The WavPack entry: its record, settings and configuration flags, reading
// files of FFmpeg's WavPack encoder bit for bit, writing every depth through
// the host's order (checked bit for bit by FFmpeg's decoder), and damaged
// files; the same both ways with the wavpack and wvunpack programs.

#include "codec_test_files.h"

#include "source/codecs/properties_fields.h"
#include "source/codecs/wavpack/wavpack_entry.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

namespace {

TEST(WavPackEntry, RecordAndSmallOperations)
{
    const std::unique_ptr<TFileFormatEntry> entry = MakeEntry(&WavPackEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->info.flags, 0x288Fu);
    EXPECT_EQ(entry->info.bitDepthMask, 0x2Bu);
    EXPECT_EQ(entry->info.declaredValue, -1);
    EXPECT_EQ(entry->info.typeId, 25);
    EXPECT_EQ(entry->info.key, QByteArray("WavPack"));
    EXPECT_EQ(entry->info.defaultSuffix, QStringLiteral("wv"));
    EXPECT_FALSE(entry->info.information.isEmpty());
    EXPECT_EQ(entry->info.metadataFunction, nullptr);
    EXPECT_EQ(MakeEntry(&WavPackEntry, 1), nullptr);

    const uint8_t wavPack[] = {'w', 'v', 'p', 'k', 0, 0};
    const uint8_t riff[] = {'R', 'I', 'F', 'F', 0, 0};
    EXPECT_EQ(WavPackProbe(nullptr, wavPack, 6, "bin"), 1);
    EXPECT_EQ(WavPackProbe(nullptr, riff, 6, "wv"), 0);
    EXPECT_EQ(WavPackProbe(nullptr, wavPack, 3, "wv"), 0);
    int32_t rate = 7, channels = 99;
    EXPECT_EQ(WavPackAdjustFormat(&rate, &channels), 1);
    EXPECT_EQ(rate, 7);
    EXPECT_EQ(channels, 99);
    EXPECT_DOUBLE_EQ(WavPackEstimate(0, nullptr), 0.0);
}

TEST(WavPackEntry, LevelsDescribeAndConfigure)
{
    struct TCase
    {
        QByteArray settings;
        const char* description;
        int32_t flags;
    };
    const TCase cases[] = {
        {TWavPackSettings{0}.toBytes(), "level: 1", 0x200},
        {TWavPackSettings{1}.toBytes(), "level: 2", 0x800},
        {TWavPackSettings{2}.toBytes(), "level: 3", 0x1800},
        {TWavPackSettings{5}.toBytes(), "level: 6", 0x200},
        {QByteArray(3, '\0'), "unchanged", 0x800},
        {QByteArray(), "unchanged", 0x800},
    };
    for (const TCase& c : cases) {
        TFIO_FileProperties properties;
        Settings(properties) = c.settings;
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(WavPackEncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QString::fromUtf8(c.description));
        EXPECT_EQ(WavPackEncoderSettings(nullptr, &properties, 1, nullptr), 0);
        TWavPackSettings settings;
        ASSERT_TRUE(TWavPackSettings::fromBytes(Settings(properties), settings));
        EXPECT_EQ(WavPackConfigFlags(settings.level), c.flags) << c.description;
        EXPECT_EQ(WavPackEncoderSettings(nullptr, &properties, 0, nullptr), -1); // no dialog installed
    }
}

using WavPackFiles = TEntryFilesTest<&WavPackEntry>;

TEST_F(WavPackFiles, ReadsFFmpegsFilesBitForBit)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
        int32_t bits;
    };
    // No 8-bit file here: libwavpack reads FFmpeg's 8-bit files as silence
    // (FFmpeg reads the 8-bit files of this entry, below).
    const TCase cases[] = {
        {"s16.wv", {"-c:a", "wavpack", "-sample_fmt", "s16p"}, 44100, 2, 16},
        {"s32.wv", {"-c:a", "wavpack", "-sample_fmt", "s32p"}, 48000, 2, 32},
        {"float.wv", {"-c:a", "wavpack", "-sample_fmt", "fltp"}, 96000, 2, -32},
        {"six.wv", {"-c:a", "wavpack", "-sample_fmt", "s16p"}, 48000, 6, 16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, c.options, 0.5, c.rate, c.channels));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 1000);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, c.bits);
        EXPECT_EQ(FrameCount(decoded.properties), c.rate / 2);
        EXPECT_EQ(decoded.lastRead, 0);
        EXPECT_DOUBLE_EQ(decoded.progress, 1.0);
        EXPECT_EQ(decoded.samples.size(), size_t(c.rate / 2 * c.channels));
        EXPECT_TRUE(decoded.raw == DecodeRawWithFFmpeg(file, c.bits)) << "not bit-exact";
    }
}

TEST_F(WavPackFiles, WritesEveryDepthLosslessly)
{
    struct TCase
    {
        const char* name;
        int32_t bits;
        int32_t level;
        int channels;
        int rate;
        double oneStep; // the size of one step of the depth
    };
    const TCase cases[] = {
        {"16 bit high", 16, 1, 2, 44100, 1.0 / 32768},
        {"24 bit very high", 24, 2, 2, 48000, 1.0 / 8388608},
        {"8 bit fast", 8, 0, 1, 22050, 1.0 / 128},
        {"32 bit", 32, 1, 2, 44100, 1e-7},
        {"float mono", -32, 1, 1, 44100, 1e-7},
        {"six channels", 16, 1, 6, 48000, 1.0 / 32768},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = c.rate;
        properties.bitsPerSample = c.bits;
        Settings(properties) = TWavPackSettings{c.level}.toBytes();
        const std::vector<float> input = NoisySine(c.channels, c.rate, c.rate, 440.0, 0.5);
        const QString file = path("written.wv");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 3000, &error)) << error.toStdString();
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        ASSERT_EQ(back.propertiesResult, 0);
        // The first block was written again with the real length.
        EXPECT_EQ(FrameCount(back.properties), c.rate);
        EXPECT_EQ(back.properties.bitsPerSample, c.bits);
        ASSERT_EQ(back.samples.size(), input.size());
        EXPECT_LE(LargestDifference(back.samples, input), c.oneStep * 1.01);
        EXPECT_TRUE(back.raw == DecodeRawWithFFmpeg(file, c.bits)) << "FFmpeg decodes another signal";
    }
}

TEST_F(WavPackFiles, WriteFailuresAndTheExplicitFlushCall)
{
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    properties.bitsPerSample = 16;
    Settings(properties) = TWavPackSettings().toBytes();
    const QByteArray missingFolder = path("no/such/folder/x.wv").toUtf8();
    EXPECT_EQ(WavPackOpenWrite(missingFolder.constData(), &properties, nullptr, nullptr), nullptr);
    TFIO_FileProperties doubles = properties;
    doubles.bitsPerSample = -64;
    const QByteArray file = path("flushed.wv").toUtf8();
    EXPECT_EQ(WavPackOpenWrite(file.constData(), &doubles, nullptr, nullptr), nullptr);

    void* writer = WavPackOpenWrite(file.constData(), &properties, nullptr, nullptr);
    ASSERT_NE(writer, nullptr);
    std::vector<int16_t> samples(2 * 5000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t((i * 37) % 2000 - 1000);
    int32_t done = 0;
    int64_t bytes = 0;
    ASSERT_EQ(WavPackWrite(writer, samples.data(), 5000, &done, &bytes, nullptr), 0);
    EXPECT_EQ(done, 5000);
    EXPECT_EQ(WavPackWrite(writer, nullptr, 0, nullptr, &bytes, nullptr), 0); // the flushing call
    EXPECT_EQ(WavPackWrite(writer, samples.data(), 10, &done, nullptr, nullptr), -1);
    int64_t total = -1;
    EXPECT_EQ(WavPackFinishWrite(writer, 5000, &total, nullptr), 0);
    EXPECT_EQ(total, QFileInfo(path("flushed.wv")).size());
    const QByteArray decoded = DecodeRawWithFFmpeg(path("flushed.wv"), 16);
    ASSERT_EQ(decoded.size(), qsizetype(samples.size() * 2));
    EXPECT_EQ(std::memcmp(decoded.constData(), samples.data(), size_t(decoded.size())), 0);
}

TEST_F(WavPackFiles, DamagedFilesFailOrEndEarlyWithoutACrash)
{
    const QString whole = path("whole.wv");
    ASSERT_TRUE(MakeFileWithFFmpeg(whole, {"-c:a", "wavpack"}, 1.0));
    const QByteArray bytes = ReadAll(whole);
    const QByteArray scrambled = Scrambled(bytes, 100, 3, 0x55);
    QByteArray lyingSize = bytes;
    lyingSize[4] = char(0xFF); // the block claims far more bytes than follow
    lyingSize[5] = char(0xFF);
    lyingSize[6] = char(0x0F);
    struct TCase
    {
        const char* name;
        QByteArray bytes;
    };
    const TCase cases[] = {
        {"signature only", QByteArray("wvpk", 4)},
        {"signature and garbage", QByteArray("wvpk", 4) + QByteArray(5000, 'x')},
        {"zeros", QByteArray(5000, '\0')},
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"header only", bytes.left(40)},
        {"scrambled", scrambled},
        {"lying block size", lyingSize},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("damaged.wv");
        ASSERT_TRUE(Put(file, c.bytes));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file);
        if (decoded.opened) {
            EXPECT_LE(decoded.samples.size(), size_t(44100 * 2));
        }
    }
}

// The reference encoder and decoder of the wavpack package.
class WavPackToolFiles : public TReferenceToolFilesTest<&WavPackEntry>
{
protected:
    WavPackToolFiles()
        : TReferenceToolFilesTest({{"wavpack", "wavpack"}, {"wvunpack", "wavpack"}})
    {
    }
};

TEST_F(WavPackToolFiles, ReadsFilesOfTheWavPackProgramBitForBit)
{
    struct TCase
    {
        const char* name;
        QStringList modes;
        int rate;
        int channels;
        int32_t bits;
    };
    const TCase cases[] = {
        {"16 bit", {}, 44100, 2, 16},
        {"24 bit very high", {"-hh"}, 96000, 2, 24},
        {"32 bit fast", {"-f"}, 48000, 2, 32},
        {"float extra", {"-x"}, 44100, 2, -32},
        {"8 bit mono", {}, 22050, 1, 8},
        {"six channels", {"-h"}, 48000, 6, 16},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.rate / 2 + 17;
        const TWaveData source{c.channels, c.rate, c.bits,
                               SamplesOfDepth(NoisySine(c.channels, frames, c.rate, 440, 0.5), c.bits)};
        const QString file = path("made.wv");
        const QStringList arguments = QStringList{"-q", "-y"} + c.modes + QStringList{sourceWave(source), "-o", file};
        ASSERT_TRUE(RunReferenceTool("wavpack", arguments));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 1000);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, c.rate);
        EXPECT_EQ(decoded.properties.bitsPerSample, c.bits);
        EXPECT_EQ(FrameCount(decoded.properties), frames);
        EXPECT_EQ(decoded.lastRead, 0);
        EXPECT_TRUE(decoded.raw == source.samples) << "not bit-exact";
    }
}

TEST_F(WavPackToolFiles, WrittenFilesDecodeWithWvunpackBitForBit)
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
        {"16 bit high", 16, 1, 2, 44100}, {"24 bit very high", 24, 2, 2, 48000}, {"8 bit fast", 8, 0, 1, 22050},
        {"32 bit", 32, 1, 2, 44100},      {"float mono", -32, 1, 1, 44100},      {"six channels", 16, 1, 6, 48000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = c.rate;
        properties.bitsPerSample = c.bits;
        Settings(properties) = TWavPackSettings{c.level}.toBytes();
        const std::vector<float> input = NoisySine(c.channels, c.rate, c.rate, 440.0, 0.5);
        const QString file = path("written.wv");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 3000, &error)) << error.toStdString();
        // wvunpack fails on a block whose samples do not match its checksum.
        const QString wave = path("decoded.wav");
        ASSERT_TRUE(RunReferenceTool("wvunpack", {"-q", "-y", file, "-o", wave}));
        const TWaveData decoded = ReadWaveFile(wave);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_EQ(decoded.bitsPerSample, c.bits);
        EXPECT_EQ(decoded.frames(), c.rate);
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_TRUE(decoded.samples == back.raw) << "wvunpack decodes another signal";
        const std::vector<char> bytes(decoded.samples.begin(), decoded.samples.end());
        const double oneStep = c.bits == 32 || c.bits == -32 ? 1e-7 : std::ldexp(1.0, 1 - c.bits);
        EXPECT_LE(LargestDifference(DecodedToFloat(bytes, c.bits), input), oneStep * 1.01);
    }
}

TEST_F(WavPackToolFiles, ACutFileGivesAnExactBeginning)
{
    const TWaveData source{2, 44100, 16, SamplesOfDepth(NoisySine(2, 44100, 44100, 440, 0.5), 16)};
    const QString whole = path("whole.wv");
    ASSERT_TRUE(RunReferenceTool("wavpack", {"-q", "-y", sourceWave(source), "-o", whole}));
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
