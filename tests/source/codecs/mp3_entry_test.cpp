// The MP3 entry: its record and small operations, the settings block, the
// stream scanner on made-up bytes, reading files that LAME made (through
// FFmpeg and with the lame program), and writing with LAME checked by
// FFmpeg's decoder and by the mpg123 program.

#include "codec_test_files.h"

#include "source/audio_files/formats/metadata_chunks.h"
#include "source/codecs/mp3/mp3_encoder_backends.h"
#include "source/codecs/mp3/mp3_entry.h"
#include "source/codecs/mp3/mp3_reading.h"
#include "source/codecs/mp3/mp3_settings.h"
#include "source/codecs/mp3/mp3_writing.h"
#include "source/codecs/mp3/mpeg_audio_scanner.h"
#include "source/codecs/properties_fields.h"
#include "foundation/files/file.h"
#include "tests/support/test_files.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <climits>

namespace {

class Mp3Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_host = MakeFioHostInfo();
        ASSERT_EQ(Mp3FileFormatEntry(0, &m_host, &m_info), 1);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
    FIO_THostInfo m_host;
    TFIO_PluginInfo m_info;
};

TEST_F(Mp3Fixture, EntryDescribesTheFormat)
{
    EXPECT_EQ(m_info.flags, 0x2C03u);
    EXPECT_EQ(m_info.typeId, 8);
    EXPECT_EQ(m_info.declaredValue, 32);
    EXPECT_EQ(m_info.key, QByteArray("mp3"));
    EXPECT_EQ(m_info.name, QStringLiteral("MPEG-1 Layer 3 (MP3)"));
    EXPECT_EQ(m_info.writeSuffixes, QStringLiteral("mp3"));
    EXPECT_NE(m_info.openDecoder, nullptr);
    EXPECT_NE(m_info.openEncoder, nullptr);
    EXPECT_EQ(m_info.metadataFunction, nullptr);
    TFIO_PluginInfo second;
    EXPECT_EQ(Mp3FileFormatEntry(1, &m_host, &second), 0);
    EXPECT_EQ(Mp3Probe(nullptr, nullptr, 0, "MP3"), 1);
    EXPECT_EQ(Mp3Probe(nullptr, nullptr, 0, "mp2"), 0);
}

TEST(Mp3Operations, AdjustFormatKeepsOnlyEncodableValues)
{
    struct TCase
    {
        int32_t rate, channels, expectedRate, expectedChannels, result;
    };
    const TCase cases[] = {
        {96000, 6, 44100, 2, 0}, {44100, 2, 44100, 2, 1}, {16000, 1, 16000, 1, 1},
        {11025, 2, 44100, 2, 0}, {48000, 3, 48000, 2, 0},
    };
    for (const TCase& c : cases) {
        int32_t rate = c.rate, channels = c.channels;
        EXPECT_EQ(Mp3AdjustFormat(&rate, &channels), c.result) << c.rate;
        EXPECT_EQ(rate, c.expectedRate);
        EXPECT_EQ(channels, c.expectedChannels);
    }
    int32_t rate = 8000;
    EXPECT_EQ(Mp3AdjustFormat(&rate, nullptr), 0);
    EXPECT_EQ(rate, 44100);
}

TEST(Mp3Operations, SettingsBlockSizeDecidesEstimateAndDescription)
{
    struct TCase
    {
        int size;
        double estimate;
        const char* description;
    };
    const TCase cases[] = {
        {44, 16000.0 / 176400.0, "Fraunhofer - CBR 128 kbps"},
        {43, 0.0, "unchanged"},
        {45, 0.0, "unchanged"},
    };
    for (const TCase& c : cases) {
        TFIO_FileProperties properties;
        properties.channels = 2;
        properties.sampleRate = 44100;
        properties.bitsPerSample = 16;
        Settings(properties) = TMp3EncoderSettings().toBytes().leftJustified(c.size, '\0', true);
        EXPECT_DOUBLE_EQ(Mp3Estimate(0, &properties), c.estimate) << c.size;
        EXPECT_DOUBLE_EQ(Mp3Estimate(1, &properties), 0.0);
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(Mp3EncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QString::fromUtf8(c.description)) << c.size;
        EXPECT_EQ(Mp3EncoderSettings(nullptr, &properties, 1, nullptr), 0);
        EXPECT_EQ(Settings(properties).size(), 44);
        // No dialog is installed: the user cannot accept anything.
        EXPECT_EQ(Mp3EncoderSettings(nullptr, &properties, 0, nullptr), -1);
    }
    TMp3EncoderSettings lame;
    lame.encoder = 1;
    lame.constantBitRate = 0;
    TFIO_FileProperties properties;
    Settings(properties) = lame.toBytes();
    QString text;
    Mp3EncoderSettings(nullptr, &properties, 2, &text);
    EXPECT_EQ(text, QStringLiteral("Lame Encoder - VBR"));
}

TEST(Mp3Operations, SettingsBytesRoundTripAtTheirOffsets)
{
    TMp3EncoderSettings settings;
    settings.bitRate = 320000;
    settings.stereoMode = 4;
    settings.vbrQuality = 40;
    settings.original = 1;
    settings.spare = 7;
    const QByteArray bytes = settings.toBytes();
    ASSERT_EQ(bytes.size(), 44);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData()), 320000);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 12), 4);
    EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 28), 40);
    EXPECT_EQ(bytes[39], 1);
    EXPECT_EQ(bytes[43], 7);
    TMp3EncoderSettings back;
    ASSERT_TRUE(TMp3EncoderSettings::fromBytes(bytes, back));
    EXPECT_EQ(back, settings);
    EXPECT_FALSE(TMp3EncoderSettings::fromBytes(bytes.left(43), back));
}

TEST_F(Mp3Fixture, WaveFormatBlockFollowsTheSettings)
{
    struct TCase
    {
        int channels;
        bool constant;
        int stereoMode;
        uint8_t intensity;
        uint16_t blockAlign, mode, extension;
    };
    const TCase cases[] = {
        {2, true, 2, 1, 417, 1, 15}, {2, false, 3, 1, 1, 2, 15}, {1, true, 2, 1, 417, 8, 0},
        {2, true, 4, 0, 417, 4, 0},
    };
    for (const TCase& c : cases) {
        TMp3EncoderSettings settings;
        settings.constantBitRate = c.constant;
        settings.stereoMode = c.stereoMode;
        settings.intensityStereo = c.intensity;
        settings.copyright = 1;
        settings.checksum = 1;
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = 44100;
        Settings(properties) = settings.toBytes();
        auto* block = static_cast<uint8_t*>(Mp3MakeWaveFormat(&properties));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(qFromLittleEndian<quint16>(block), 0x50);
        EXPECT_EQ(qFromLittleEndian<quint32>(block + 8), 16000u);
        EXPECT_EQ(qFromLittleEndian<quint16>(block + 12), c.blockAlign);
        EXPECT_EQ(qFromLittleEndian<quint16>(block + 16), 22);
        EXPECT_EQ(qFromLittleEndian<quint16>(block + 18), 4);
        EXPECT_EQ(qFromLittleEndian<quint16>(block + 24), c.mode);
        EXPECT_EQ(qFromLittleEndian<quint16>(block + 26), c.extension);
        EXPECT_EQ(qFromLittleEndian<quint16>(block + 30), 0x10 | 2 | 8);
        m_host.release(block);
    }
}

TEST(Mp3Backends, VersionTextAndEncoderChoice)
{
    EXPECT_EQ(EncoderVersionForDisplay("01.04.003"), QStringLiteral("1.4.3"));
    EXPECT_EQ(EncoderVersionForDisplay("2.00.1"), QStringLiteral("2..1"));
    EXPECT_EQ(EncoderVersionForDisplay("..7."), QStringLiteral("7"));
    ASSERT_TRUE(LoadMp3Encoders()) << "LAME should load from the distribution";
    // No Fraunhofer encoder here: its settings fall to LAME.
    EXPECT_FALSE(IsMp3EncoderAvailable(EMp3EncoderKind::Fraunhofer));
    EXPECT_EQ(AvailableMp3EncoderKind(EMp3EncoderKind::Fraunhofer), EMp3EncoderKind::Lame);
    QByteArray version, date;
    ASSERT_TRUE(Mp3EncoderBackend(EMp3EncoderKind::Lame).version(version, date));
    EXPECT_TRUE(version.startsWith("3."));
}

// ---- The scanner on made-up bytes.

QByteArray Id3v2Tag(int payload)
{
    QByteArray tag("ID3\x03\x00\x00", 6);
    tag += char((payload >> 21) & 0x7F);
    tag += char((payload >> 14) & 0x7F);
    tag += char((payload >> 7) & 0x7F);
    tag += char(payload & 0x7F);
    tag += QByteArray(payload, 'p');
    return tag;
}

// A Layer II header: 44.1 kHz, 192 kbit/s, stereo.
QByteArray LayerTwoFrame()
{
    QByteArray frame(626, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFD);
    frame[2] = char(0xA0);
    frame[3] = char(0x00);
    return frame;
}

TByteSource SourceOf(const QByteArray& bytes)
{
    TByteSource source;
    source.size = bytes.size();
    source.read = [bytes](int64_t position, void* buffer, int32_t count) {
        if (position < 0 || count < 0 || position + count > bytes.size())
            return false;
        std::memcpy(buffer, bytes.constData() + position, size_t(count));
        return true;
    };
    return source;
}

TEST(MpegAudioScanner, CollectsTagsAndFindsTheFirstFrame)
{
    QByteArray id3v1("TAG", 3);
    id3v1 += QByteArray(125, 'x');
    const QByteArray twoTags = Id3v2Tag(20) + Id3v2Tag(5000) + LayerTwoFrame() + LayerTwoFrame() + id3v1;
    TMpegScanResult scan = ScanMpegAudioFile(SourceOf(twoTags), false, 0, 0);
    ASSERT_TRUE(scan.found);
    ASSERT_EQ(scan.tags.size(), 3);
    EXPECT_EQ(scan.tags[0].size(), 30);
    EXPECT_EQ(scan.tags[1].size(), 5010);
    EXPECT_EQ(scan.tags[2], id3v1);
    EXPECT_EQ(scan.firstFrameOffset, 5040);
    EXPECT_EQ(scan.channels, 2);
    EXPECT_EQ(scan.sampleRate, 44100);
    EXPECT_EQ(scan.bitRate, 192000);
    EXPECT_EQ(scan.encoding, kEncodingMpegLayer12);
    EXPECT_EQ(scan.dataSize, twoTags.size());

    // A size byte with its top bit set is no tag; the sync inside it is found.
    QByteArray broken = Id3v2Tag(20);
    broken[7] = char(0x80);
    scan = ScanMpegAudioFile(SourceOf(broken + LayerTwoFrame()), false, 0, 0);
    EXPECT_TRUE(scan.tags.isEmpty());
    EXPECT_EQ(scan.firstFrameOffset, broken.size());
}

TEST(MpegAudioScanner, DamagedOrTinyDataGivesNoResult)
{
    struct TCase
    {
        const char* name;
        QByteArray bytes;
    };
    QByteArray freeFormat = LayerTwoFrame();
    freeFormat[2] = char(0x00); // bit-rate index 0
    QByteArray badRate = LayerTwoFrame();
    badRate[2] = char(0xAC); // sampling index 3
    QByteArray tagOnly = Id3v2Tag(100);
    tagOnly.truncate(50); // claims more than the file holds
    const TCase cases[] = {
        {"three bytes", QByteArray("\xFF\xFD\xA0", 3)},
        {"free format without decoder values", freeFormat},
        {"sampling index 3", badRate},
        {"no sync", QByteArray(9000, 'a')},
        {"truncated tag", tagOnly},
    };
    for (const TCase& c : cases)
        EXPECT_FALSE(ScanMpegAudioFile(SourceOf(c.bytes), false, 0, 0).found) << c.name;
}

TEST(MpegAudioScanner, RegionScanStillFindsTheTagAtTheEndOfTheFile)
{
    QByteArray id3v1("TAG", 3);
    id3v1 += QByteArray(125, 'y');
    const QByteArray file = QByteArray(100, 'R') + LayerTwoFrame() + QByteArray(44, 'L') + id3v1;
    const TMpegScanResult scan = ScanMpegAudioFile(SourceOf(file), false, 100, 626);
    ASSERT_TRUE(scan.found);
    EXPECT_EQ(scan.firstFrameOffset, 100);
    EXPECT_EQ(scan.dataSize, 626);
    ASSERT_EQ(scan.tags.size(), 1);
    EXPECT_EQ(scan.tags[0], id3v1);
}

// ---- Files that LAME made, read back.

class Mp3Files : public Mp3Fixture
{
protected:
    void SetUp() override
    {
        Mp3Fixture::SetUp();
        if (FFmpeg::ExecutablePath().isEmpty())
            GTEST_SKIP() << "no ffmpeg program";
    }

    // A 1 kHz sine made by FFmpeg's LAME encoder.
    QString makeLameFile(const char* name, const QStringList& extra = {}, double seconds = 2.0, int rate = 44100,
                         int channels = 2)
    {
        const QString file = path(name);
        QStringList arguments{"-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=1000:sample_rate=%1:duration=%2").arg(rate).arg(seconds),
                              "-af", "volume=-6dB", "-ac", QString::number(channels), "-c:a", "libmp3lame"};
        arguments += extra;
        arguments << "-y" << file;
        EXPECT_TRUE(RunFFmpeg(arguments));
        return file;
    }

    // getProperties, then every frame through openRead, read and closeRead.
    // A damaged file may end with an error (-1) instead of 0.
    std::vector<float> readAll(const QString& file, TFIO_FileProperties& properties, uint32_t framesPerCall = 4096,
                               bool damaged = false)
    {
        TFile host(file, TFileOpenMode(EOpenFlag::Read));
        IFile* hostFile = &host;
        auto* handle = reinterpret_cast<FIO_HostFile*>(hostFile);
        TRiffStreamInfo stream;
        EXPECT_EQ(Mp3GetProperties(handle, &properties, &stream), 0);
        void* reader = Mp3OpenRead(handle, &properties, 0);
        EXPECT_NE(reader, nullptr);
        std::vector<float> samples;
        if (!reader)
            return samples;
        std::vector<float> block(size_t(framesPerCall) * size_t(properties.channels));
        double progress = 0.0;
        for (int guard = 0; guard < 1000000; ++guard) {
            const int32_t got = Mp3Read(reader, reinterpret_cast<char*>(block.data()), framesPerCall, &progress,
                                        INT_MAX);
            EXPECT_GE(got, damaged ? -1 : 0);
            EXPECT_LE(got, int32_t(framesPerCall));
            if (got <= 0)
                break;
            samples.insert(samples.end(), block.begin(), block.begin() + got * properties.channels);
        }
        if (!damaged) {
            EXPECT_DOUBLE_EQ(progress, 1.0);
        }
        EXPECT_EQ(Mp3CloseRead(reader), 0);
        return samples;
    }
};

TEST_F(Mp3Files, DecodesToTheLengthAndLevelOfTheSource)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
    };
    const TCase cases[] = {
        {"cbr.mp3", {"-b:a", "128k"}, 44100, 2},
        {"vbr.mp3", {"-q:a", "4"}, 44100, 2},
        {"mono.mp3", {"-b:a", "64k"}, 22050, 1},
        {"cbr48.mp3", {"-b:a", "192k"}, 48000, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = makeLameFile(c.name, c.options, 2.0, c.rate, c.channels);
        TFIO_FileProperties properties;
        const std::vector<float> samples = readAll(file, properties);
        EXPECT_EQ(properties.channels, c.channels);
        EXPECT_EQ(properties.sampleRate, c.rate);
        EXPECT_EQ(properties.bitsPerSample, -32);
        // The LAME header names delay and padding: the length is exact.
        EXPECT_EQ(FrameCount(properties), 2 * c.rate);
        EXPECT_EQ(samples.size(), size_t(2 * c.rate * c.channels));
        const std::vector<float> reference = DecodeWithFFmpeg(file, c.channels);
        ASSERT_EQ(reference.size(), samples.size());
        const double rms = Rms(samples.data(), samples.size());
        EXPECT_NEAR(20 * std::log10(rms), 20 * std::log10(Rms(reference.data(), reference.size())), 0.05);
        double largest = 0.0;
        for (size_t i = 0; i < samples.size(); ++i)
            largest = std::max(largest, double(std::abs(samples[i] - reference[i])));
        EXPECT_LT(largest, 1e-3);
    }
}

TEST_F(Mp3Files, SmallReadsReturnTheRestOfAFrameWithoutDecodingAgain)
{
    const QString file = makeLameFile("small.mp3", {"-b:a", "128k"}, 0.5);
    TFIO_FileProperties whole;
    const std::vector<float> reference = readAll(file, whole, 8192);
    TFIO_FileProperties pieces;
    const std::vector<float> small = readAll(file, pieces, 100);
    EXPECT_EQ(small, reference);
}

TEST_F(Mp3Files, TagsBecomeMetadataChunksAndTextFields)
{
    const QString file = makeLameFile("tagged.mp3", {"-b:a", "96k", "-id3v2_version", "3", "-write_id3v1", "1",
                                                     "-metadata", "title=Song", "-metadata", "artist=Band",
                                                     "-metadata", "comment=Hello"},
                                      0.3);
    TFile host(file, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TFIO_FileProperties properties;
    ASSERT_EQ(Mp3GetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, nullptr), 0);
    const QByteArray id3v2 = FindMetadataChunk(Metadata(properties), "id3 ");
    const QByteArray id3v1 = FindMetadataChunk(Metadata(properties), "id31");
    EXPECT_TRUE(id3v2.startsWith("ID3"));
    EXPECT_EQ(properties.dataOffset, id3v2.size());
    ASSERT_EQ(id3v1.size(), 128);
    EXPECT_EQ(properties.byteStrings[0], QByteArray("Song"));
    EXPECT_EQ(properties.byteStrings[1], QByteArray("Band"));
    EXPECT_EQ(properties.byteStrings[5], QByteArray("Hello"));
    EXPECT_EQ(DecoderFlag(properties), 1); // FFmpeg writes a Xing header
    EXPECT_EQ(FifthFormatWord(properties), 2);
}

TEST_F(Mp3Files, DamagedFilesEndWithoutACrash)
{
    const QString file = makeLameFile("whole.mp3", {"-b:a", "128k"}, 1.0);
    const QByteArray bytes = ReadAll(file);
    struct TCase
    {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray scrambled = Scrambled(bytes, 2000, 7, 0x5A);
    const TCase cases[] = {
        {"cut in half", bytes.left(bytes.size() / 2)},
        {"cut inside the first frames", bytes.left(700)},
        {"scrambled", scrambled},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString damaged = path("damaged.mp3");
        ASSERT_TRUE(Put(damaged, c.bytes));
        TFIO_FileProperties properties;
        const std::vector<float> samples = readAll(damaged, properties, 4096, true);
        EXPECT_LE(samples.size(), size_t(44100 * 2 + 1152 * 2));
    }
    const QString garbage = path("garbage.mp3");
    ASSERT_TRUE(Put(garbage, QByteArray(5000, 'g')));
    TFile host(garbage, TFileOpenMode(EOpenFlag::Read));
    IFile* hostFile = &host;
    TFIO_FileProperties properties;
    EXPECT_EQ(Mp3GetProperties(reinterpret_cast<FIO_HostFile*>(hostFile), &properties, nullptr), -1);
}

// ---- Writing with LAME.

class Mp3Writing : public Mp3Files
{
protected:
    // Writes frames of the signal through the entry in blocks; returns the
    // finish result and the bytes it reported.
    int32_t writeFile(const QString& file, TFIO_FileProperties properties, const std::vector<float>& samples,
                      int32_t blockFrames, int64_t* bytes)
    {
        TFileSink sink(file);
        void* writer = Mp3OpenWrite(&sink, &properties, nullptr, &sink);
        EXPECT_NE(writer, nullptr);
        if (!writer)
            return -1;
        const int32_t frames = int32_t(samples.size() / size_t(properties.channels));
        int64_t total = 0;
        for (int32_t done = 0; done < frames;) {
            const int32_t count = std::min(blockFrames, frames - done);
            int32_t framesDone = 0;
            EXPECT_EQ(Mp3Write(writer, samples.data() + size_t(done) * properties.channels, count, &framesDone,
                               nullptr, nullptr),
                      0);
            EXPECT_EQ(framesDone, count);
            done += count;
            total += count;
        }
        const int32_t result = CB_EndEncoding(writer, total, bytes, nullptr);
        sink.close();
        return result;
    }
};

TEST_F(Mp3Writing, LameFilesDecodeWithFFmpegToTheInput)
{
    struct TCase
    {
        const char* name;
        bool constant;
        int32_t vbrQuality;
        int channels;
        int rate;
        int32_t blockFrames;
    };
    const TCase cases[] = {
        {"cbr stereo", true, 100, 2, 44100, 4096},
        {"vbr stereo", false, 60, 2, 44100, 1000},
        {"cbr mono", true, 100, 1, 22050, 333},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMp3EncoderSettings settings;
        settings.constantBitRate = c.constant;
        settings.vbrQuality = c.vbrQuality;
        TFIO_FileProperties properties;
        properties.channels = c.channels;
        properties.sampleRate = c.rate;
        properties.bitsPerSample = 16;
        Settings(properties) = settings.toBytes();
        Metadata(properties) = MakeMetadataChunk("id3 ", Id3v2Tag(40));
        const int frames = c.rate * 3 / 2;
        const std::vector<float> input = Sine(c.channels, frames, c.rate, 440.0, 0.5);
        const QString file = path("written.mp3");
        int64_t bytes = 0;
        ASSERT_EQ(writeFile(file, properties, input, c.blockFrames, &bytes), 0);
        const QByteArray written = ReadAll(file);
        EXPECT_EQ(bytes, written.size() - 50);
        EXPECT_TRUE(written.startsWith(Id3v2Tag(40)));
        // LAME's tag frame was written over the empty frame it began with.
        EXPECT_EQ(written.indexOf(c.constant ? "Info" : "Xing") > 0, true);

        const std::vector<float> decoded = DecodeWithFFmpeg(file, c.channels);
        EXPECT_EQ(decoded.size(), input.size());
        ASSERT_GE(decoded.size(), input.size() / 2);
        // LAME itself loses about half a decibel on a pure tone at 128 kbit/s.
        EXPECT_NEAR(20 * std::log10(Rms(decoded.data(), decoded.size())), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.75);
        // Away from the edges the waveform matches the input closely.
        double error = 0.0;
        const size_t from = input.size() / 4, to = std::min(decoded.size(), input.size() * 3 / 4);
        for (size_t i = from; i < to; ++i)
            error += double(decoded[i] - input[i]) * (decoded[i] - input[i]);
        const double snr = 10 * std::log10(Rms(input.data() + from, to - from) * Rms(input.data() + from, to - from)
                                           / (error / double(to - from)));
        EXPECT_GT(snr, 20.0);
    }
}

TEST_F(Mp3Writing, FlushCallsAndEmptyFiles)
{
    TFIO_FileProperties properties;
    properties.channels = 2;
    properties.sampleRate = 44100;
    properties.bitsPerSample = 16;
    Settings(properties) = TMp3EncoderSettings().toBytes();
    const QString file = path("flush.mp3");
    TFileSink sink(file);
    void* writer = Mp3OpenWrite(&sink, &properties, nullptr, &sink);
    ASSERT_NE(writer, nullptr);
    const std::vector<float> input = Sine(2, 5000, 44100, 1000.0, 0.3);
    int32_t done = 0;
    ASSERT_EQ(Mp3Write(writer, input.data(), 5000, &done, nullptr, nullptr), 0);
    EXPECT_EQ(Mp3Write(writer, nullptr, 0, nullptr, nullptr, nullptr), 0);
    const int writesAfterFlush = sink.writes;
    EXPECT_EQ(Mp3Write(writer, nullptr, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(sink.writes, writesAfterFlush);
    int64_t bytes = -1;
    EXPECT_EQ(CB_EndEncoding(writer, 5000, &bytes, nullptr), 0);
    sink.close();
    EXPECT_EQ(bytes, QFileInfo(file).size());
    EXPECT_NEAR(double(DecodeWithFFmpeg(file, 2).size()), 10000.0, 1.0);

    TFileSink emptySink(path("empty.mp3"));
    void* empty = Mp3OpenWrite(&emptySink, &properties, nullptr, &emptySink);
    ASSERT_NE(empty, nullptr);
    bytes = -1;
    EXPECT_EQ(CB_EndEncoding(empty, 0, &bytes, nullptr), 0);
    EXPECT_EQ(bytes, 0);

    TFIO_FileProperties noSettings = properties;
    Settings(noSettings) = QByteArray(3, 'x'); // not 44 bytes: the defaults apply
    TFileSink failing(path("failing.mp3"));
    failing.failWrites = true;
    void* failingWriter = Mp3OpenWrite(&failing, &noSettings, nullptr, &failing);
    ASSERT_NE(failingWriter, nullptr);
    const std::vector<float> block = Sine(2, 44100, 44100, 1000.0, 0.3);
    EXPECT_EQ(Mp3Write(failingWriter, block.data(), 44100, &done, nullptr, nullptr), -1);
    EXPECT_EQ(CB_EndEncoding(failingWriter, 44100, &bytes, nullptr), -1);
}

TEST_F(Mp3Writing, OnlyRenderingTasksGetTheId3v1Tag)
{
    QByteArray id3v1("TAG", 3);
    id3v1 += QByteArray(125, 'z');
    TFIO_FileProperties properties =
        EncoderProperties(1, 44100, TMp3EncoderSettings().toBytes(), MakeMetadataChunk("id31", id3v1));
    const std::vector<float> input = Sine(1, 20000, 44100, 500.0, 0.2);
    int64_t bytes = 0;
    ASSERT_EQ(writeFile(path("plain.mp3"), properties, input, 4096, &bytes), 0);
    EXPECT_FALSE(ReadAll(path("plain.mp3")).endsWith(id3v1));
    Mp3SinkIsOutputTask() = [](IFioOutputStream*) { return true; };
    ASSERT_EQ(writeFile(path("task.mp3"), properties, input, 4096, &bytes), 0);
    Mp3SinkIsOutputTask() = nullptr;
    EXPECT_TRUE(ReadAll(path("task.mp3")).endsWith(id3v1));
    EXPECT_EQ(bytes, QFileInfo(path("task.mp3")).size());
}

// ---- The lame and mpg123 programs.

class Mp3ReferenceTools : public TReferenceToolFilesTest<Mp3FileFormatEntry>
{
protected:
    Mp3ReferenceTools()
        : TReferenceToolFilesTest({{"lame", "lame"}, {"mpg123", "mpg123"}})
    {
    }
};

TEST_F(Mp3ReferenceTools, LameFilesDecodeToTheLengthAndLevelLameStates)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
    };
    // Lengths that are no whole number of 1152-sample frames, so that the
    // padding at the end matters as much as the delay at the start.
    const TCase cases[] = {
        {"cbr", {"-b", "128"}, 44100, 2},
        {"vbr", {"-V", "4"}, 44100, 2},
        {"mono lower rate", {"-b", "64", "-m", "m"}, 22050, 1},
        {"cbr 48 kHz", {"-b", "192"}, 48000, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int frames = c.rate + 777;
        const std::vector<float> input = Sine(c.channels, frames, c.rate, 1000.0, 0.5);
        const QString source = sourceWave({c.channels, c.rate, 16, SamplesOfDepth(input, 16)});
        ASSERT_TRUE(RunReferenceTool("lame", QStringList{"--quiet", "--noreplaygain"} + c.options
                                                 + QStringList{source, path("lame.mp3")}));
        // lame's own decoder drops the delay and padding its tag names: its
        // output is the length and level lame stands for.
        ASSERT_TRUE(RunReferenceTool("lame", {"--quiet", "--decode", path("lame.mp3"), path("lame.wav")}));
        const TWaveData statedWave = ReadWaveFile(path("lame.wav"));
        ASSERT_EQ(statedWave.channels, c.channels);
        EXPECT_EQ(statedWave.frames(), frames);
        const std::vector<float> stated = FloatsOfWave(statedWave);

        const TDecodedFile ours = DecodeThroughEntrySlots(*m_entry, path("lame.mp3"));
        ASSERT_EQ(ours.propertiesResult, 0);
        ASSERT_TRUE(ours.opened);
        EXPECT_EQ(ours.lastRead, 0);
        EXPECT_EQ(ours.properties.sampleRate, c.rate);
        EXPECT_EQ(ours.properties.channels, c.channels);
        // The stated length goes through whole milliseconds; what is read is exact.
        EXPECT_LE(FrameCount(ours.properties), statedWave.frames());
        EXPECT_GE(FrameCount(ours.properties), statedWave.frames() - c.rate / 1000);
        ASSERT_EQ(ours.samples.size(), stated.size());
        EXPECT_NEAR(LevelDb(ours.samples), LevelDb(stated), 0.05);
        // Sample for sample within a few steps of lame's 16-bit output: a
        // start shifted by one sample would differ by far more.
        EXPECT_LT(LargestDifference(ours.samples, stated), 1e-4);
    }
}

TEST_F(Mp3ReferenceTools, Mpg123DecodesOurFilesToTheInput)
{
    struct TCase
    {
        const char* name;
        bool constant;
        int32_t vbrQuality;
        int channels;
        int rate;
        int32_t blockFrames;
    };
    const TCase cases[] = {
        {"cbr stereo", true, 100, 2, 44100, 4096},
        {"vbr stereo", false, 60, 2, 44100, 1000},
        {"cbr mono", true, 100, 1, 22050, 333},
        {"cbr 48 kHz", true, 100, 2, 48000, 2048},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMp3EncoderSettings settings;
        settings.constantBitRate = c.constant;
        settings.vbrQuality = c.vbrQuality;
        TFIO_FileProperties properties = EncoderProperties(c.channels, c.rate, settings.toBytes(), {});
        properties.bitsPerSample = 16;
        const int frames = c.rate * 3 / 2 + 101;
        const std::vector<float> input = Sine(c.channels, frames, c.rate, 440.0, 0.5);
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, path("ours.mp3"), input, c.blockFrames, &error))
            << error.toStdString();
        ASSERT_TRUE(RunReferenceTool("mpg123", {"--quiet", "-w", path("mpg123.wav"), path("ours.mp3")}));
        const TWaveData decoded = ReadWaveFile(path("mpg123.wav"));
        ASSERT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        // mpg123 trims by the tag our writer leaves: the input's length exactly.
        EXPECT_EQ(decoded.frames(), frames);
        const std::vector<float> samples = FloatsOfWave(decoded);
        // LAME loses about half a decibel on a pure tone.
        EXPECT_NEAR(LevelDb(samples), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.75);
        EXPECT_GT(MiddleSnr(input, samples), 20.0);
    }
}

TEST_F(Mp3ReferenceTools, CutLameFilesReadAsFarAsLameDecodesThem)
{
    const int frames = 44100;
    const std::vector<float> input = Sine(2, frames, 44100, 1000.0, 0.5);
    const QString source = sourceWave({2, 44100, 16, SamplesOfDepth(input, 16)});
    ASSERT_TRUE(RunReferenceTool("lame", {"--quiet", "-b", "128", source, path("whole.mp3")}));
    const QByteArray whole = ReadAll(path("whole.mp3"));
    // Inside a frame near the middle, and inside the second audio frame.
    for (const qsizetype size : {whole.size() / 2 + 100, qsizetype(417 * 2 + 200)}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(Put(path("cut.mp3"), whole.left(size)));
        ASSERT_TRUE(RunReferenceTool("lame", {"--quiet", "--decode", path("cut.mp3"), path("cut.wav")}));
        const TWaveData stated = ReadWaveFile(path("cut.wav"));
        const TDecodedFile ours = DecodeThroughEntrySlots(*m_entry, path("cut.mp3"));
        ASSERT_EQ(ours.propertiesResult, 0);
        ASSERT_TRUE(ours.opened);
        EXPECT_GE(ours.lastRead, -1); // a clean end or an error, never a crash
        const int64_t read = int64_t(ours.samples.size() / 2);
        // The tag still states the whole length; what is read ends with the
        // last whole frame, as lame's own decoder ends (give or take the one
        // frame each treats differently at the cut).
        EXPECT_LT(read, FrameCount(ours.properties));
        EXPECT_NEAR(double(read), double(stated.frames()), 1152.0);
    }
}

} // namespace
