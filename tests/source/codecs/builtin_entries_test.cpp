// The built-in entries as the file layer meets them: each answers with its
// row of the description table, in registration order, and files of every
// format open through the file layer's detection and decoding.

#include "codec_test_files.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/codecs/builtin_entries.h"
#include "audio_types/sample_pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(BuiltInEntries, EveryEntryAnswersWithItsRowInRegistrationOrder)
{
    const FIO_THostInfo host = MakeFioHostInfo();
    QList<int32_t> ids;
    for (const FIO_InitFunction function : BuiltInEntryFunctions()) {
        for (int32_t index = 0;; ++index) {
            TFIO_PluginInfo info;
            if (function(index, &host, &info) != 1)
                break;
            ids.append(info.typeId);
            const TBuiltInEntryDescription* row = FindBuiltInEntryDescription(info.typeId);
            ASSERT_NE(row, nullptr) << info.typeId;
            EXPECT_EQ(row->index, index);
            EXPECT_EQ(info.flags, row->flags) << row->name;
            EXPECT_EQ(info.bitDepthMask, row->sampleFormats) << row->name;
            EXPECT_EQ(info.declaredValue, row->writeSampleType) << row->name;
            EXPECT_EQ(info.key, QByteArray(row->name));
            EXPECT_EQ(info.name, QString::fromUtf8(row->description));
            EXPECT_EQ(info.readSuffixes, QString::fromUtf8(row->readExtensions));
            EXPECT_EQ(info.longName, QString::fromUtf8(row->fullName));
            EXPECT_NE(info.probe, nullptr) << row->name;
            EXPECT_NE(info.readProperties, nullptr) << row->name;
            if (row->flags & kFioCanWrite) {
                EXPECT_NE(info.openEncoder, nullptr) << row->name;
            }
            ASSERT_LT(index, 4);
        }
    }
    // MP3, Ogg Vorbis, Opus, FLAC, Windows Media (audio and video), MP2, WavPack, AAC, ALAC.
    EXPECT_EQ(ids, (QList<int32_t>{8, 16, 36, 33, 10, 31, 7, 25, 27, 29}));
}

class BuiltInFiles : public TFFmpegFilesTest
{
protected:
    static void SetUpTestSuite()
    {
        InstallCodecEntries();
        RegisterBuiltInFileFormatEntries();
    }
    // The registry is the program's: later suites count its entries.
    static void TearDownTestSuite()
    {
        SetBuiltInFormatRegistration(nullptr);
        DeleteFileFormatEntries();
    }
};

TEST_F(BuiltInFiles, FilesOfEveryFormatOpenThroughTheFileLayer)
{
    struct TCase
    {
        const char* name;
        QStringList options;
        int rate;
        int channels;
        int64_t frames; // -1: lossy, near 1 s
    };
    const TCase cases[] = {
        {"a.flac", {"-c:a", "flac"}, 44100, 2, 44100},
        {"a.wv", {"-c:a", "wavpack"}, 48000, 2, 48000},
        {"a.ogg", {"-c:a", "libvorbis"}, 44100, 2, -1},
        {"a.opus", {"-c:a", "libopus"}, 44100, 1, -1},
        {"aac.m4a", {"-c:a", "aac"}, 44100, 2, -1},
        {"alac.m4a", {"-c:a", "alac"}, 44100, 2, 44100},
        {"a.wma", {"-c:a", "wmav2"}, 44100, 2, -1},
        {"a.aif", {"-c:a", "pcm_s16be", "-write_id3v2", "0"}, 22050, 1, 22050},
        {"a.au", {"-c:a", "pcm_s16be"}, 8000, 1, 8000},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        ASSERT_TRUE(MakeFileWithFFmpeg(file, c.options, 1.0, c.rate, c.channels));
        TAudioFileOpenOptions options;
        options.path = file;
        const std::shared_ptr<TAudioFile> opened = OpenAudioFile(options);
        ASSERT_TRUE(opened);
        EXPECT_EQ(int(opened->channelCount()), c.channels);
        // Opus always decodes at 48 kHz.
        const int rate = QFileInfo(file).suffix() == QLatin1String("opus") ? 48000 : c.rate;
        EXPECT_EQ(opened->samplePattern.sampleRate, rate);
        if (c.frames >= 0)
            EXPECT_EQ(opened->frameCount(), c.frames);
        else
            EXPECT_NEAR(double(opened->frameCount()), double(rate), rate * 0.1);
    }
}

} // namespace
