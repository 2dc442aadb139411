// The MPEG-1 Layer II file entry: probing, the settings block and format
// block, and whole files written through the host sink and read back,
// including a Layer II stream inside a RIFF/WAVE file and damaged files.

#include "codec_test_files.h"

#include "source/codecs/mp2/mp2_entry.h"
#include "source/codecs/properties_fields.h"
#include "foundation/files/file.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <climits>

namespace {

class Mp2EntryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_host = MakeFioHostInfo();
        ASSERT_EQ(Mp2FileFormatEntry(0, &m_host, &m_info), 1);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Writes through the entry in blocks and finishes (flushing itself).
    QByteArray writeStream(int channels, int rate, const TMp2EncoderSettings& settings,
                           const std::vector<float>& samples, int64_t dataOffset = 0)
    {
        TFIO_FileProperties properties;
        properties.channels = channels;
        properties.sampleRate = rate;
        properties.dataOffset = dataOffset;
        Settings(properties) = Mp2SettingsBlock(settings);
        const QString file = path("stream.bin");
        TFileSink sink(file);
        void* writer = Mp2OpenWrite(&sink, &properties, nullptr, &sink);
        EXPECT_NE(writer, nullptr);
        if (!writer)
            return {};
        const int32_t frames = int32_t(samples.size() / size_t(channels));
        for (int32_t done = 0; done < frames; done += 3000) {
            int32_t framesDone = 0;
            const int32_t count = std::min(3000, frames - done);
            EXPECT_EQ(Mp2Write(writer, samples.data() + size_t(done) * channels, count, &framesDone, nullptr,
                               nullptr),
                      0);
            EXPECT_EQ(framesDone, count);
        }
        int64_t bytes = 0;
        EXPECT_EQ(Mp2FinishWrite(writer, frames, &bytes, nullptr), 0);
        sink.close();
        const QByteArray written = ReadAll(file);
        EXPECT_EQ(bytes, written.size() - dataOffset);
        return written.mid(dataOffset);
    }

    // getProperties and every frame through the entry.
    std::vector<int16_t> readFile(const QString& file, TFIO_FileProperties& properties,
                                  const TRiffStreamInfo* stream = nullptr, bool damaged = false)
    {
        TFile host(file, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = &host;
        auto* handle = reinterpret_cast<FIO_HostFile*>(hostFile);
        std::vector<int16_t> samples;
        if (Mp2GetProperties(handle, &properties, stream) != 0)
            return samples;
        void* reader = Mp2OpenRead(handle, &properties, 0);
        EXPECT_NE(reader, nullptr);
        std::vector<int16_t> block(size_t(1000) * size_t(properties.channels));
        double progress = 0.0;
        for (int guard = 0; guard < 100000; ++guard) {
            const int32_t got = Mp2Read(reader, reinterpret_cast<char*>(block.data()), 1000, &progress, INT_MAX);
            if (!damaged) {
                EXPECT_GE(got, 0);
            }
            if (got <= 0)
                break;
            samples.insert(samples.end(), block.begin(), block.begin() + got * properties.channels);
        }
        EXPECT_EQ(Mp2CloseRead(reader), 0);
        return samples;
    }

    QTemporaryDir m_dir;
    FIO_THostInfo m_host;
    TFIO_PluginInfo m_info;
};

TEST_F(Mp2EntryFixture, RecordAndSmallOperations)
{
    EXPECT_EQ(m_info.flags, 0x2C03u);
    EXPECT_EQ(m_info.typeId, 7);
    EXPECT_EQ(m_info.readSuffixes, QStringLiteral("mp2|mpa|mpg|mus|m32|m44|m48"));
    struct TAdjust
    {
        int32_t rate, channels, expectedRate, expectedChannels, result;
    };
    const TAdjust adjustments[] = {
        {22050, 2, 44100, 2, 0}, {48000, 3, 48000, 2, 0}, {32000, 1, 32000, 1, 1}, {96000, 6, 44100, 2, 0}};
    for (const TAdjust& c : adjustments) {
        int32_t rate = c.rate, channels = c.channels;
        EXPECT_EQ(Mp2AdjustFormat(&rate, &channels), c.result);
        EXPECT_EQ(rate, c.expectedRate);
        EXPECT_EQ(channels, c.expectedChannels);
    }
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    properties.bitsPerSample = 16;
    Settings(properties) = Mp2SettingsBlock(TMp2EncoderSettings());
    EXPECT_NEAR(Mp2Estimate(0, &properties), 24000.0 / 176400.0, 1e-12);
    QString text;
    EXPECT_EQ(Mp2EncoderSettings(nullptr, &properties, 2, &text), 0);
    EXPECT_EQ(text, QStringLiteral("192 kbps"));
    auto* block = static_cast<uint8_t*>(Mp2MakeWaveFormat(&properties));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(qFromLittleEndian<quint16>(block + 12), 626);
    EXPECT_EQ(qFromLittleEndian<quint32>(block + 8), 24000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(block + 18), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(block + 30), 0x10);
    m_host.release(block);
    Settings(properties) = QByteArray(20, '\0');
    EXPECT_EQ(Mp2Estimate(0, &properties), 0.0);
    text = QStringLiteral("kept");
    Mp2EncoderSettings(nullptr, &properties, 2, &text);
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_EQ(Mp2EncoderSettings(nullptr, &properties, 1, nullptr), 0);
    EXPECT_EQ(Settings(properties).size(), kMp2SettingsSize);
}

TEST(Mp2Probe, ClaimsLayerTwoByExtensionSignatureOrTag)
{
    const uint8_t layer2[] = {0, 0, 0xFF, 0xFD, 0xA0, 0};
    const uint8_t layer3[] = {0xFF, 0xFB, 0x90, 0, 0xFF, 0xFD};
    const uint8_t id3[] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 1};
    uint8_t musicam[16] = {0xE3, 0xC5, 'M', 'U', 'S', 'I', 'C', 'A', 'M', 0xFF, 0xFC, 0xA0, 0, 0, 0, 0};
    struct TCase
    {
        const uint8_t* head;
        int32_t length;
        const char* extension;
        int32_t expected;
    };
    const TCase cases[] = {
        {layer2, 6, "MPA", 1},  {layer2, 6, "wav", 0},    {layer3, 6, "mpa", 0}, {id3, 10, "mp2", 1},
        {id3, 10, "mpa", 0},    {musicam, 16, "dat", 1},  {layer2, 0, "mp2", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Mp2Probe(nullptr, c.head, c.length, c.extension), c.expected) << c.extension;
}

TEST_F(Mp2EntryFixture, WrittenFilesReadBackWithTheirProperties)
{
    struct TCase
    {
        int channels;
        int rate;
        int32_t bitRate;
    };
    const TCase cases[] = {{2, 44100, 192}, {1, 48000, 96}, {2, 32000, 256}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.rate);
        TMp2EncoderSettings settings;
        settings.bitRate = c.bitRate;
        const int frames = c.rate / 2;
        const std::vector<float> input = Sine(c.channels, frames, c.rate, 1000.0, 0.5);
        const QByteArray stream = writeStream(c.channels, c.rate, settings, input);
        ASSERT_TRUE(Put(path("file.mp2"), stream));
        TFIO_FileProperties properties;
        const std::vector<int16_t> decoded = readFile(path("file.mp2"), properties);
        EXPECT_EQ(properties.channels, c.channels);
        EXPECT_EQ(properties.sampleRate, c.rate);
        EXPECT_EQ(BitRate(properties), c.bitRate * 1000);
        EXPECT_EQ(properties.bitsPerSample, 16);
        EXPECT_EQ(DataSize(properties), stream.size());
        const int64_t coded = (frames + 1151) / 1152 * 1152;
        EXPECT_EQ(decoded.size(), size_t(coded * c.channels));
        EXPECT_NEAR(double(FrameCount(properties)), double(coded), 1152.0);
        double sum = 0.0;
        for (size_t i = decoded.size() / 4; i < decoded.size() * 3 / 4; ++i)
            sum += double(decoded[i]) * decoded[i];
        EXPECT_NEAR(std::sqrt(sum / double(decoded.size() / 2)) / 32768.0, 0.5 / std::sqrt(2.0), 0.02);
    }
}

TEST_F(Mp2EntryFixture, StreamInsideARiffFileReadsItsDataChunk)
{
    const std::vector<float> input = Sine(2, 44100, 44100, 500.0, 0.3);
    const QByteArray stream = writeStream(2, 44100, TMp2EncoderSettings(), input);
    // A RIFF header of 60 bytes, the stream, then a trailing chunk.
    const QByteArray riff = QByteArray("RIFF", 4) + QByteArray(52, 'h') + QByteArray("data", 4);
    const QByteArray file = riff + stream + QByteArray("LIST", 4) + QByteArray(100, 'l');
    ASSERT_TRUE(Put(path("wave.wav"), file));
    TRiffStreamInfo info;
    info.dataOffset = riff.size();
    info.frameCount = stream.size(); // the data chunk's length
    TFIO_FileProperties properties;
    const std::vector<int16_t> decoded = readFile(path("wave.wav"), properties, &info);
    EXPECT_EQ(properties.dataOffset, riff.size());
    EXPECT_EQ(DataSize(properties) - properties.dataOffset, stream.size());
    EXPECT_EQ(decoded.size(), size_t((44100 + 1151) / 1152 * 1152 * 2));
}

TEST_F(Mp2EntryFixture, MusicamFilesReadInSmallBlocks)
{
    const std::vector<float> input = Sine(1, 1152 * 4, 48000, 700.0, 0.3);
    TMp2EncoderSettings settings;
    settings.bitRate = 128;
    const QByteArray stream = writeStream(1, 48000, settings, input);
    // The signature in front: the decoder starts on it and rejects it, so only the stream matters.
    const QByteArray file = QByteArray("\xE3\xC5MUSICAM", 9) + stream;
    ASSERT_TRUE(Put(path("file.mus"), file));
    EXPECT_EQ(Mp2Probe(nullptr, reinterpret_cast<const uint8_t*>(file.constData()), 64, "xyz"), 1);
    TFIO_FileProperties properties;
    const std::vector<int16_t> decoded = readFile(path("file.mus"), properties, nullptr, true);
    EXPECT_EQ(properties.dataOffset, 9);
    EXPECT_EQ(decoded.size(), size_t(1152 * 4));
}

TEST_F(Mp2EntryFixture, DamagedFilesEndWithoutACrash)
{
    const std::vector<float> input = Sine(2, 44100, 44100, 500.0, 0.3);
    const QByteArray stream = writeStream(2, 44100, TMp2EncoderSettings(), input);
    QByteArray scrambled = stream;
    for (qsizetype i = 3000; i < scrambled.size(); i += 5)
        scrambled[i] = char(~scrambled[i]);
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut", stream.left(stream.size() / 2 + 7)},
        {"scrambled", scrambled},
        {"header only", stream.left(4)},
        {"garbage", QByteArray(9000, '\xFF')},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Put(path("damaged.mp2"), bytes));
        TFIO_FileProperties properties;
        const std::vector<int16_t> decoded = readFile(path("damaged.mp2"), properties, nullptr, true);
        EXPECT_LE(decoded.size(), size_t((44100 + 1152) * 2));
    }
}

TEST_F(Mp2EntryFixture, FFmpegReadsWrittenFiles)
{
    if (FFmpeg::ExecutablePath().isEmpty())
        GTEST_SKIP() << "no ffmpeg program";
    const std::vector<float> input = Sine(2, 44100, 44100, 1000.0, 0.5);
    const QByteArray stream = writeStream(2, 44100, TMp2EncoderSettings(), input);
    ASSERT_TRUE(Put(path("ffmpeg.mp2"), stream));
    const std::vector<float> decoded = DecodeWithFFmpeg(path("ffmpeg.mp2"), 2);
    ASSERT_GT(decoded.size(), input.size() * 9 / 10);
    EXPECT_NEAR(Rms(decoded.data() + decoded.size() / 4, decoded.size() / 2), 0.5 / std::sqrt(2.0), 0.02);
}

} // namespace
