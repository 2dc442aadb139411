// The FFmpeg runner: the patterns read from FFmpeg's text, the argument
// lists, and the real program probing and decoding files it made itself,
// including a file whose tags try to forge its properties.

#include "codec_test_files.h"

#include "source/codecs/ffmpeg/ffmpeg_runner.h"
#include "source/codecs/properties_fields.h"
#include "foundation/system/process_runner.h"
#include "tests/support/test_files.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

class TRecordingObserver final : public IProgressObserver
{
public:
    int progress(double fraction) override
    {
        fractions.push_back(fraction);
        return 0;
    }
    void notify(int value) override { notifications.push_back(value); }
    void notifyDetail(int value) override { notifications.push_back(value); }

    std::vector<double> fractions;
    std::vector<int> notifications;
};

bool MakeWithFFmpeg(const QStringList& arguments)
{
    QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error")};
    all += arguments;
    return RunProcessCapture(FFmpeg::ExecutablePath(), all).exitCode == 0;
}

TEST(FFmpegText, ReadsDurationAndProgressTimes)
{
    bool found = false;
    EXPECT_DOUBLE_EQ(FFmpeg::ParseDuration(QStringLiteral("  Duration: 00:03:25.50, start: 0"), &found), 205.5);
    EXPECT_TRUE(found);
    EXPECT_DOUBLE_EQ(FFmpeg::ParseDuration(QStringLiteral("  Duration: 01:00:00.07"), &found), 3600.07);
    FFmpeg::ParseDuration(QStringLiteral("Duration: N/A"), &found);
    EXPECT_FALSE(found);
    EXPECT_DOUBLE_EQ(FFmpeg::ParseProgressTime(QStringLiteral("size= 1kB time=00:01:02.99 bitrate"), &found), 62.0);
    EXPECT_TRUE(found);
    FFmpeg::ParseProgressTime(QStringLiteral("time=N/A"), &found);
    EXPECT_FALSE(found);
}

TEST(FFmpegText, ReadsTheStreamLine)
{
    struct TCase
    {
        const char* line;
        int32_t rate;
        int32_t channels;
        int32_t bitRate;
    };
    const TCase cases[] = {
        {"Stream #0:0: Audio: aac (LC), 48000 Hz, mono, fltp, 64 kb/s", 48000, 1, 64000},
        {"Stream #0:0: Audio: aac (LC), 44100 Hz, Stereo, fltp, 128 kb/s", 44100, 2, 128000},
        {"Stream #0:0: Audio: ac3, 48000 Hz, 5.1(side), fltp, 448 kb/s", 48000, 6, 448000},
        {"Stream #0:0: Audio: truehd, 48000 Hz, 7.1, s32", 48000, -1, -1},
        {"Stream #0:0: Audio: pcm_s16le, 22050 Hz, 2 channels, s16", 22050, 2, -1},
        {"Stream #0:0: Audio: pcm_s16le, 22050 Hz, 8 channels, s16", 22050, -1, -1},
        {"Stream #0:0: Audio: opus", -1, -1, -1},
    };
    for (const TCase& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(FFmpeg::ParseSampleRate(line), c.rate) << c.line;
        EXPECT_EQ(FFmpeg::ParseChannelCount(line), c.channels) << c.line;
        EXPECT_EQ(FFmpeg::ParseBitRate(line), c.bitRate) << c.line;
    }
}

TEST(FFmpegText, FindsTheFirstLineWithEveryWord)
{
    const QString text = QStringLiteral("a b\r\nStream Audio: aac\nStream Audio: alac x\r");
    EXPECT_EQ(FFmpeg::FindLineWithAll(text, {QStringLiteral("Audio:"), QStringLiteral("alac")}),
              QStringLiteral("Stream Audio: alac x"));
    EXPECT_EQ(FFmpeg::FindLineWithAll(text, {QStringLiteral("Audio:")}), QStringLiteral("Stream Audio: aac"));
    EXPECT_TRUE(FFmpeg::FindLineWithAll(text, {QStringLiteral("flac")}).isEmpty());
}

TEST(FFmpegText, KeepsOnlyTheInputsOwnLines)
{
    const QString text = QStringLiteral(
        "Input #0, mov, from 'file:/a.m4a':\n"
        "  Metadata:\n"
        "    title           :   Duration: 99:59:59.99\n"
        "    comment         :   Stream #0:9: Audio: pcm, 96000 Hz, 6 channels\n"
        "                    :   Stream #0:8: Video: h264, 25 fps\n"
        "  Duration: 00:00:02.00, start: 0.000000, bitrate: 5 kb/s\n"
        "  Stream #0:0(und): Audio: alac (alac / 0x63616C61), 44100 Hz, stereo, s16p, 4 kb/s\n"
        "    Metadata:\n"
        "      handler_name    : Stream #0:1: Video: fake, 30 fps\n"
        "Output #0, null:\n"
        "  Stream #0:0: Audio: pcm_s16le, 8000 Hz, mono\n");
    EXPECT_EQ(FFmpeg::InputDescriptionLines(text),
              QStringLiteral("  Duration: 00:00:02.00, start: 0.000000, bitrate: 5 kb/s\n"
                             "  Stream #0:0(und): Audio: alac (alac / 0x63616C61), 44100 Hz, stereo, s16p, 4 kb/s"));
}

TEST(FFmpegArguments, DecodeListFollowsTheDestinationExtension)
{
    const QStringList raw = FFmpeg::DecodeArguments(QStringLiteral("/m/in.m4a"), QStringLiteral("/t/out.raw"));
    EXPECT_EQ(raw, (QStringList{"-nostdin", "-protocol_whitelist", "file", "-i", "file:/m/in.m4a", "-c:a", "aac_mf",
                                "-stats_period", "0.1", "-f", "f32le", "-acodec", "pcm_f32le", "-y",
                                "file:/t/out.raw"}));
    const QStringList wav = FFmpeg::DecodeArguments(QStringLiteral("/m/in.m4a"), QStringLiteral("/t/out.wav"));
    EXPECT_FALSE(wav.contains(QStringLiteral("f32le")));
    EXPECT_EQ(wav.size(), raw.size() - 2);
}

class FFmpegProgram : public TFFmpegFilesTest
{
protected:
    void TearDown() override { FFmpeg::SetExecutablePathOverride(std::nullopt); }
};

TEST_F(FFmpegProgram, ProbeTrustsTheStreamNotTheTags)
{
    // Tags that read like a longer duration, another stream and a video.
    const QString file = path("forged.m4a");
    ASSERT_TRUE(MakeWithFFmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1.5", "-c:a", "alac", "-metadata",
         "title=  Duration: 99:59:59.99", "-metadata", "comment=  Stream #0:5: Audio: aac, 96000 Hz, 6 channels",
         "-metadata", "artist=Stream #0:6: Video: h264, 25 fps", "-y", file}));
    TFIO_FileProperties properties;
    ASSERT_TRUE(FFmpeg::ProbeAudioFile(file, properties, {QStringLiteral("aac"), QStringLiteral("alac")}));
    EXPECT_EQ(properties.sampleRate, 22050);
    EXPECT_EQ(properties.channels, 1);
    EXPECT_NEAR(double(FrameCount(properties)), 1.5 * 22050, 22050 * 0.02);
    EXPECT_FALSE(FFmpeg::HasVideoStream(file));

    TFIO_FileProperties unmatched;
    EXPECT_FALSE(FFmpeg::ProbeAudioFile(file, unmatched, {QStringLiteral("mp3")}));
    TFIO_FileProperties anyStream;
    EXPECT_TRUE(FFmpeg::ProbeAudioFile(file, anyStream, {}));
}

TEST_F(FFmpegProgram, VideoStreamsAreSeenAndAVideoOnlyFileDoesNotProbe)
{
    const QString file = path("video.mkv");
    ASSERT_TRUE(MakeWithFFmpeg({"-f", "lavfi", "-i", "testsrc=size=32x32:rate=5:duration=1", "-c:v", "ffv1", "-y",
                                file}));
    EXPECT_TRUE(FFmpeg::HasVideoStream(file));
    TFIO_FileProperties properties;
    EXPECT_FALSE(FFmpeg::ProbeAudioFile(file, properties, {}));
}

TEST_F(FFmpegProgram, DecodesToRawFloatsWithProgress)
{
    const QString source = path("source.wav");
    ASSERT_TRUE(MakeWithFFmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=8000:duration=2", "-ac", "2",
                                "-y", source}));
    TRecordingObserver observer;
    TProgressMonitor monitor{&observer};
    const QString target = path("decoded.raw");
    ASSERT_TRUE(FFmpeg::DecodeToFloatFile(source, target, monitor, 1.0));
    EXPECT_EQ(QFileInfo(target).size(), 2 * 8000 * 2 * 4);
    EXPECT_EQ(observer.notifications, (std::vector<int>{0, 0}));
    for (double fraction : observer.fractions)
        EXPECT_LE(fraction, 1.0);

    EXPECT_FALSE(FFmpeg::DecodeToFloatFile(path("missing.wav"), path("x.raw"), monitor, 1.0));
}

TEST_F(FFmpegProgram, NoExecutableMeansNoTextAndNoVideo)
{
    const QString source = path("s.wav");
    ASSERT_TRUE(MakeWithFFmpeg({"-f", "lavfi", "-i", "sine=duration=0.1", "-y", source}));
    FFmpeg::SetExecutablePathOverride(QString());
    EXPECT_TRUE(FFmpeg::GetMediaInfoText(source).isEmpty());
    TFIO_FileProperties properties;
    EXPECT_FALSE(FFmpeg::ProbeAudioFile(source, properties, {}));
    EXPECT_FALSE(FFmpeg::HasVideoStream(source));
    EXPECT_FALSE(FFmpeg::RunCommand({"-version"}, TProgressMonitor{}, 1.0));
}

} // namespace
