// The Opus entry: its record, settings and encoder controls, reading files
// of FFmpeg's libopus encoder, writing through the host's order checked by
// FFmpeg's decoder, tags both ways, replacing an existing file only when the
// new one is complete, and damaged files; reading opusenc's files and
// writing files that opusdec decodes.

#include "codec_test_files.h"

#include "source/codecs/opus/opus_entry.h"
#include "source/codecs/properties_fields.h"
#include "source/codecs/tags/vorbis_comments.h"
#include "tests/support/test_files.h"

#include <QtCore/QDir>

#include <opus.h>

#include <gtest/gtest.h>

namespace {

TEST(OpusEntry, RecordAndSmallOperations)
{
    const std::unique_ptr<TFileFormatEntry> entry = MakeEntry(&OpusEntry);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->info.flags, 0x280Fu);
    EXPECT_EQ(entry->info.declaredValue, 32);
    EXPECT_EQ(entry->info.typeId, 36);
    EXPECT_EQ(entry->info.longName, QStringLiteral("Opus Audio"));
    EXPECT_NE(entry->info.metadataFunction, nullptr);
    EXPECT_EQ(OpusProbe(nullptr, nullptr, 0, "OpUs"), 1);
    EXPECT_EQ(OpusProbe(nullptr, nullptr, 0, "ogg"), 0);
    struct TCase
    {
        int32_t channels, expected, result;
    };
    for (const TCase& c : {TCase{8, 6, 0}, TCase{7, 6, 0}, TCase{6, 6, 1}, TCase{1, 1, 1}}) {
        int32_t rate = 44100, channels = c.channels;
        EXPECT_EQ(AdjustFormatSlot(entry->info)(&rate, &channels), c.result);
        EXPECT_EQ(channels, c.expected);
        EXPECT_EQ(rate, 44100);
    }
}

TEST(OpusEntry, SettingsDescribeThemselvesAndSetTheEncoder)
{
    struct TCase
    {
        const char* name;
        TOpusSettings settings;
        const char* description;
        QList<TOpusControl> controls;
    };
    const TCase cases[] = {
        {"defaults", TOpusSettings(), "VBR 128 kbps",
         {{OPUS_SET_SIGNAL_REQUEST, OPUS_AUTO}, {OPUS_SET_MAX_BANDWIDTH_REQUEST, OPUS_BANDWIDTH_FULLBAND},
          {OPUS_SET_VBR_REQUEST, 1}, {OPUS_SET_VBR_CONSTRAINT_REQUEST, 1}, {OPUS_SET_BITRATE_REQUEST, 128000},
          {OPUS_SET_COMPLEXITY_REQUEST, 6}}},
        {"unconstrained at 64k", TOpusSettings{2, 2, 64000, 10, 16000}, "VBR-U",
         {{OPUS_SET_SIGNAL_REQUEST, OPUS_SIGNAL_VOICE}, {OPUS_SET_MAX_BANDWIDTH_REQUEST, OPUS_BANDWIDTH_FULLBAND},
          {OPUS_SET_VBR_REQUEST, 1}, {OPUS_SET_VBR_CONSTRAINT_REQUEST, 0}, {OPUS_SET_COMPLEXITY_REQUEST, 10}}},
        {"constant narrow music", TOpusSettings{1, 0, 32000, 0, 4000}, "CBR 32 kbps",
         {{OPUS_SET_SIGNAL_REQUEST, OPUS_SIGNAL_MUSIC}, {OPUS_SET_MAX_BANDWIDTH_REQUEST, OPUS_BANDWIDTH_NARROWBAND},
          {OPUS_SET_VBR_REQUEST, 0}, {OPUS_SET_VBR_CONSTRAINT_REQUEST, 1}, {OPUS_SET_BITRATE_REQUEST, 32000},
          {OPUS_SET_COMPLEXITY_REQUEST, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFIO_FileProperties properties;
        properties.channels = 2;
        properties.sampleRate = 48000;
        Settings(properties) = c.settings.toBytes();
        QString text;
        EXPECT_EQ(OpusEncoderSettings(nullptr, &properties, 2, &text), 0);
        EXPECT_EQ(text, QString::fromUtf8(c.description));
        const QList<TOpusControl> controls = OpusEncoderControls(c.settings);
        ASSERT_EQ(controls.size(), c.controls.size());
        for (qsizetype i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i].request, c.controls[i].request) << i;
            EXPECT_EQ(controls[i].value, c.controls[i].value) << i;
        }
        EXPECT_DOUBLE_EQ(OpusEstimate(0, &properties), c.settings.bitRate * 0.125 / (48000.0 * 2 * 2));
    }
    TFIO_FileProperties properties;
    Settings(properties) = QByteArray(19, '\0');
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(OpusEncoderSettings(nullptr, &properties, 2, &text), 0);
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_EQ(OpusEncoderSettings(nullptr, &properties, 1, nullptr), 0);
    EXPECT_EQ(Settings(properties), TOpusSettings().toBytes());
    EXPECT_EQ(OpusEncoderSettings(nullptr, &properties, 0, nullptr), -1);
}

using OpusFiles = TEntryFilesTest<&OpusEntry>;

TEST_F(OpusFiles, ReadsFFmpegsFilesAt48000Hz)
{
    struct TCase
    {
        const char* name;
        int rate;
        int channels;
        double seconds;
    };
    const TCase cases[] = {
        {"stereo44.opus", 44100, 2, 1.0},
        {"mono48.opus", 48000, 1, 0.5},
        {"six.opus", 48000, 6, 0.5},
        {"short.opus", 16000, 1, 0.1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, {"-c:a", "libopus", "-b:a", "96k", "-metadata", "title=Opus Title"},
                                       c.seconds, c.rate, c.channels));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 2000);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, 48000);
        EXPECT_EQ(decoded.properties.bitsPerSample, -32);
        EXPECT_EQ(FrameCount(decoded.properties), int64_t(std::llround(48000 * c.seconds)));
        EXPECT_EQ(decoded.samples.size(), size_t(FrameCount(decoded.properties)) * c.channels);
        EXPECT_DOUBLE_EQ(decoded.progress, 1.0);
        EXPECT_EQ(DataSize(decoded.properties), QFileInfo(file).size());
        // Worked out in floating point: a file shorter than a second still has a rate.
        EXPECT_NEAR(BitRate(decoded.properties), DataSize(decoded.properties) * 8.0 / c.seconds, 2.0);
        EXPECT_EQ(TagListFromBytes(Metadata(decoded.properties)).value(QStringLiteral("title")),
                  QStringLiteral("Opus Title"));
        if (c.channels <= 2) {
            // FFmpeg's own Opus decoder differs from libopus by rounding only.
            QStringList arguments{"-nostdin", "-loglevel", "error", "-i", file, "-f", "f32le", "-"};
            const TProcessOutput reference = RunProcessCapture(FFmpeg::ExecutablePath(), arguments);
            std::vector<float> floats(size_t(reference.standardOutput.size()) / 4);
            std::memcpy(floats.data(), reference.standardOutput.constData(), floats.size() * 4);
            EXPECT_EQ(floats.size(), decoded.samples.size());
            EXPECT_LT(LargestDifference(floats, decoded.samples), 2e-3);
        }
    }
}

TEST_F(OpusFiles, WrittenFilesDecodeWithFFmpegWithTheirTags)
{
    struct TCase
    {
        const char* name;
        TOpusSettings settings;
        int channels;
        int rate;
        int lowFrequencyChannel; // in FFmpeg's order; -1: none
    };
    const TCase cases[] = {
        {"variable stereo 48k", TOpusSettings(), 2, 48000, -1},
        {"constant mono 44.1k", TOpusSettings{1, 0, 64000, 8, 20000}, 1, 44100, -1},
        {"unconstrained 5.1", TOpusSettings{0, 2, 256000, 6, 20000}, 6, 48000, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TTagStringList tags;
        tags.set(QStringLiteral("TITLE"), QStringLiteral("%FilePath1%"));
        tags.set(QStringLiteral("GENRE"), QStringLiteral("Test Tone"));
        TFIO_FileProperties properties =
            EncoderProperties(c.channels, c.rate, c.settings.toBytes(), tags.toByteArray());
        const std::vector<float> input = Sine(c.channels, c.rate * 2, c.rate, 440.0, 0.5);
        const QString file = path("Take 5.opus");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 4000, &error)) << error.toStdString();
        // Only the finished file is left in the folder.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Take 5.opus")});
        const TDecodedFile back = DecodeThroughEntrySlots(*m_entry, file);
        ASSERT_EQ(back.propertiesResult, 0);
        EXPECT_EQ(FrameCount(back.properties), int64_t(2 * 48000));
        const TTagStringList read = TagListFromBytes(Metadata(back.properties));
        EXPECT_EQ(read.value(QStringLiteral("TITLE")), QStringLiteral("Take 5"));
        EXPECT_EQ(read.value(QStringLiteral("GENRE")), QStringLiteral("Test Tone"));
        EXPECT_TRUE(MediaInfo(file).contains(QStringLiteral("Test Tone")));
        // FFmpeg resampled back to the input's rate: the same tone.
        const TProcessOutput output = RunProcessCapture(
            FFmpeg::ExecutablePath(), {"-nostdin", "-loglevel", "error", "-i", file, "-ar", QString::number(c.rate),
                                       "-ac", QString::number(c.channels), "-f", "f32le", "-"});
        std::vector<float> decoded(size_t(output.standardOutput.size()) / 4);
        std::memcpy(decoded.data(), output.standardOutput.constData(), decoded.size() * 4);
        EXPECT_NEAR(double(decoded.size()), double(input.size()), 2.0 * c.channels);
        // The low-frequency channel of 5.1 keeps no 440 Hz tone.
        std::vector<float> kept;
        for (size_t i = 0; i < decoded.size(); ++i) {
            if (int(i % size_t(c.channels)) != c.lowFrequencyChannel)
                kept.push_back(decoded[i]);
        }
        EXPECT_NEAR(20 * std::log10(Rms(kept.data(), kept.size())), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.5);
        QFile::remove(file);
    }
}

TEST_F(OpusFiles, AnExistingFileIsReplacedOnlyByAFinishedOne)
{
    const QString file = path("keep.opus");
    ASSERT_TRUE(Put(file, QByteArray("the user's file")));
    TFIO_FileProperties properties;
    properties.channels = 300; // more than a channel mapping can hold: the encoder refuses
    properties.sampleRate = 48000;
    Settings(properties) = TOpusSettings().toBytes();
    const QByteArray utf8 = file.toUtf8();
    EXPECT_EQ(OpusOpenWrite(utf8.constData(), &properties, nullptr, nullptr), nullptr);
    EXPECT_EQ(ReadAll(file), QByteArray("the user's file"));

    // Open and written, but finishing is what replaces it.
    properties.channels = 1;
    void* writer = OpusOpenWrite(utf8.constData(), &properties, nullptr, nullptr);
    ASSERT_NE(writer, nullptr);
    const std::vector<float> input = Sine(1, 48000, 48000, 440.0, 0.3);
    int32_t done = 0;
    ASSERT_EQ(OpusWrite(writer, input.data(), 48000, &done, nullptr, nullptr), 0);
    EXPECT_EQ(done, 48000);
    EXPECT_EQ(ReadAll(file), QByteArray("the user's file"));
    int64_t bytes = 0;
    ASSERT_EQ(OpusFinishWrite(writer, 48000, &bytes, nullptr), 0);
    EXPECT_EQ(bytes, QFileInfo(file).size());
    EXPECT_TRUE(ReadAll(file).startsWith("OggS"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.opus")});
}

TEST_F(OpusFiles, DamagedFilesFailOrEndEarlyWithoutACrash)
{
    const QString whole = path("whole.opus");
    ASSERT_TRUE(MakeFileWithFFmpeg(whole, {"-c:a", "libopus"}, 1.0));
    const QByteArray bytes = ReadAll(whole);
    const QByteArray scrambled = Scrambled(bytes, 1000, 7, 0x66);
    struct TCase
    {
        const char* name;
        QByteArray bytes;
        bool opens;
    };
    // opusfile refuses a stream whose last page it cannot time, so a file
    // cut in the middle or with damaged pages does not open at all.
    const TCase cases[] = {
        {"garbage", QByteArray(4000, 'z'), false},
        {"empty", QByteArray(), false},
        {"head page only", bytes.left(47), false},
        {"last page cut", bytes.left(bytes.size() - 100), true},
        {"cut in half", bytes.left(bytes.size() / 2), false},
        {"scrambled", scrambled, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("damaged.opus");
        ASSERT_TRUE(Put(file, c.bytes));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file);
        EXPECT_EQ(decoded.propertiesResult == 0 && decoded.opened, c.opens);
        EXPECT_LE(decoded.samples.size(), size_t(48000 * 2 + 960 * 2));
    }
}

// The reference encoder and decoder of opus-tools.
class OpusToolFiles : public TReferenceToolFilesTest<&OpusEntry>
{
protected:
    OpusToolFiles()
        : TReferenceToolFilesTest({{"opusenc", "opus-tools"}, {"opusdec", "opus-tools"}})
    {
    }
};

// Opus keeps the sound, not the samples, and decodes at 48 kHz whatever the
// source's rate: the checks are the length (the header's pre-skip and the
// last granule position make it exact), the level and, where no resampler
// stands between, the waveform's correlation with the source (a wrong
// pre-skip or a swapped channel fails it).
TEST_F(OpusToolFiles, ReadsFilesOfOpusenc)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
    };
    const TCase cases[] = {
        {"stereo 48k", {"--bitrate", "128"}, 48000, 2},
        {"mono 48k constant", {"--bitrate", "64", "--hard-cbr"}, 48000, 1},
        {"stereo 44.1k", {"--bitrate", "96"}, 44100, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> input = NoisySine(c.channels, c.rate, c.rate, 440.0, 0.5);
        const QString file = path("made.opus");
        const QString source = sourceWave({c.channels, c.rate, 16, SamplesOfDepth(input, 16)});
        ASSERT_TRUE(RunReferenceTool("opusenc", QStringList{"--quiet"} + c.options + QStringList{source, file}));
        const TDecodedFile decoded = DecodeThroughEntrySlots(*m_entry, file, 2000);
        ASSERT_EQ(decoded.propertiesResult, 0);
        ASSERT_TRUE(decoded.opened);
        EXPECT_EQ(decoded.properties.channels, c.channels);
        EXPECT_EQ(decoded.properties.sampleRate, 48000);
        EXPECT_EQ(FrameCount(decoded.properties), 48000);
        EXPECT_EQ(decoded.samples.size(), size_t(48000 * c.channels));
        EXPECT_NEAR(LevelDb(decoded.samples), LevelDb(input), 0.5);
        if (c.rate == 48000) {
            EXPECT_GT(MiddleCorrelation(input, decoded.samples), 0.99);
        }
    }
}

TEST_F(OpusToolFiles, WrittenFilesDecodeWithOpusdecAtTheSourceRate)
{
    struct TCase
    {
        const char* name;
        TOpusSettings settings;
        int channels;
        int rate;
    };
    const TCase cases[] = {
        {"variable stereo 48k", TOpusSettings(), 2, 48000},
        {"constant mono 48k", TOpusSettings{1, 0, 64000, 8, 20000}, 1, 48000},
        {"variable stereo 44.1k", TOpusSettings(), 2, 44100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TFIO_FileProperties properties = EncoderProperties(c.channels, c.rate, c.settings.toBytes(), {});
        const std::vector<float> input = NoisySine(c.channels, c.rate * 2, c.rate, 440.0, 0.5);
        const QString file = path("written.opus");
        QString error;
        ASSERT_TRUE(WriteThroughHost(*m_entry, properties, file, input, 4000, &error)) << error.toStdString();
        // Without --rate opusdec goes back to the rate the header records for the source.
        const QString wave = path("decoded.wav");
        ASSERT_TRUE(RunReferenceTool("opusdec", {"--quiet", "--float", file, wave}));
        const TWaveData decoded = ReadWaveFile(wave);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, c.rate);
        EXPECT_EQ(decoded.bitsPerSample, -32);
        EXPECT_EQ(decoded.frames() * c.channels, int64_t(input.size()));
        const std::vector<char> bytes(decoded.samples.begin(), decoded.samples.end());
        const std::vector<float> samples = DecodedToFloat(bytes, decoded.bitsPerSample);
        EXPECT_NEAR(LevelDb(samples), LevelDb(input), 0.5);
        if (c.rate == 48000) {
            EXPECT_GT(MiddleCorrelation(input, samples), 0.99);
        }
    }
}

} // namespace
