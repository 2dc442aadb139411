#include "source/wave/wave_media.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/opening/audio_file_opener.h"
#include "source/wave/audio_file_info_lookup.h"
#include "tests/support/test_wav_files.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace WaveFiles;

class WaveMedia : public ::testing::Test
{
protected:
    TRetainPtr<TWave> open(int32_t channels, int64_t frames, const QString& name = QStringLiteral("m.wav"))
    {
        TAudioFileOpenOptions options;
        options.path = WriteWav(m_folder.filePath(name), channels, frames);
        m_file = OpenAudioFile(options);
        EXPECT_TRUE(m_file);
        return TWave::createFromAudioFile(nullptr, m_file);
    }

    QTemporaryDir m_folder;
    std::shared_ptr<TAudioFile> m_file;
};

template <typename TSample>
struct TMediaBuffers
{
    TMediaBuffers(int32_t channels, int32_t frames)
        : samples(size_t(channels), std::vector<TSample>(size_t(frames), TSample(7)))
    {
        for (auto& channel : samples)
            pointers.push_back(channel.data());
    }
    std::vector<std::vector<TSample>> samples;
    std::vector<TSample*> pointers;
};

double ExpectedSample(int64_t frame, int32_t channel, int64_t length)
{
    return frame < 0 || frame >= length ? 0.0 : double(SampleAt(frame, channel)) / 32768.0;
}

TEST_F(WaveMedia, AnswersFromTheDocument)
{
    const TRetainPtr<TWave> wave = open(2, 3000);
    const int32_t held = wave->referenceCount();
    TRetainPtr<AMedia> media = CreateWaveMedia(*wave);
    ASSERT_TRUE(media);
    EXPECT_EQ(wave->referenceCount(), held + 1); // the medium keeps the document open

    EXPECT_EQ(media->mediaKind(), int(EMediaKind::Audio));
    EXPECT_EQ(media->lengthInFrames(48000), 3000); // the file's own length, whatever the rate
    EXPECT_FALSE(media->isUntitled());
    EXPECT_FALSE(media->isAudioOfVideo());
    EXPECT_EQ(media->displayName(0, 0), wave->doc_displayName(0));
    EXPECT_EQ(media->documentId(), uint64_t(wave->sessionId().value()));
    TSamplePattern pattern(kFormatFloat32, 1, 8000);
    EXPECT_TRUE(media->getSamplePattern(pattern));
    EXPECT_EQ(pattern, wave->audioFormat());
    EXPECT_TRUE(media->getSamplePatternAlt(pattern));
    EXPECT_EQ(media->markers().get(), wave->currentModel()->markers.get());
    EXPECT_EQ(media->fileSize(), QFileInfo(m_folder.filePath(QStringLiteral("m.wav"))).size());
    EXPECT_TRUE(media->lastModified().isValid());
    EXPECT_EQ(media->timeReference(), -1); // no "bext" chunk
    EXPECT_FALSE(media->setTimeReference(44100));

    QStringList paths{QStringLiteral("stale")};
    QString key;
    media->filePaths(paths, nullptr, &key);
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths[0].endsWith(QStringLiteral("m.wav"))) << paths[0].toStdString();
    EXPECT_EQ(key, paths[0]);
    const QString base = paths[0].chopped(int(QStringLiteral("m.wav").size()));
    media->filePaths(paths, &base, &key);
    EXPECT_TRUE(key.startsWith(paths[0] + u'|')) << key.toStdString();
    EXPECT_TRUE(key.endsWith(QStringLiteral("m.wav"))) << key.toStdString();

    media = nullptr;
    EXPECT_EQ(wave->referenceCount(), held);
}

TEST_F(WaveMedia, UntitledDocumentHasNoPathsAndNeedsNoPeaks)
{
    const TRetainPtr<TWave> wave = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100));
    const TRetainPtr<AMedia> media = CreateWaveMedia(*wave);
    QStringList paths{QStringLiteral("stale")};
    QString key = QStringLiteral("stale");
    media->filePaths(paths, nullptr, &key);
    EXPECT_TRUE(paths.isEmpty());
    EXPECT_TRUE(key.isEmpty());
    EXPECT_TRUE(media->isUntitled());
    EXPECT_EQ(media->preparePeakData(0, 0), 16);
    EXPECT_EQ(media->lengthInFrames(44100), 0);
    EXPECT_EQ(media->fileSize(), 0);
    EXPECT_FALSE(media->lastModified().isValid());
}

TEST_F(WaveMedia, StreamedReadsDeliverTheMaskedChannels)
{
    constexpr int64_t kLength = 5000;
    const TRetainPtr<TWave> wave = open(2, kLength);
    const TRetainPtr<AMedia> media = CreateWaveMedia(*wave);
    const struct
    {
        int64_t start;
        int count;
        uint64_t mask;
        std::vector<int32_t> channels; // of each array; -1: not in the file
    } cases[] = {
        {0, 512, 0b11, {0, 1}},
        {1234, 100, 0b10, {1}},
        {4950, 100, 0b11, {0, 1}}, // past the end: zeros
        {-20, 64, 0b01, {0}}, // before the start: zeros
        {10, 32, 0b101, {0, -1}}, // a channel the file lacks: zeros in its array
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " mask " << c.mask);
        TMediaBuffers<double> doubles(int32_t(c.channels.size()), c.count);
        TMediaBuffers<float> floats(int32_t(c.channels.size()), c.count);
        EXPECT_EQ(media->readDouble(doubles.pointers.data(), c.start, c.count, c.mask, nullptr, 0), c.count);
        EXPECT_EQ(media->readFloat(floats.pointers.data(), c.start, c.count, c.mask, nullptr, 0), c.count);
        for (size_t k = 0; k < c.channels.size(); ++k) {
            for (int i = 0; i < c.count; i += 7) {
                const double expected = c.channels[k] < 0 ? 0.0 : ExpectedSample(c.start + i, c.channels[k], kLength);
                ASSERT_EQ(doubles.samples[k][size_t(i)], expected) << "array " << k << " frame " << i;
                ASSERT_EQ(floats.samples[k][size_t(i)], float(expected)) << "array " << k << " frame " << i;
            }
        }
    }
    TMediaBuffers<double> none(1, 16);
    EXPECT_EQ(media->readDouble(none.pointers.data(), 0, 0, 0b1, nullptr, 0), 0);
    EXPECT_EQ(media->readDouble(nullptr, 0, 16, 0b1, nullptr, 0), 0);
}

TEST_F(WaveMedia, CachedReadersFollowTheCurrentVersion)
{
    constexpr int64_t kLength = 4000;
    const TRetainPtr<TWave> wave = open(3, kLength);
    const TRetainPtr<AMedia> first = CreateWaveMedia(*wave);
    const TRetainPtr<AMedia> second = CreateWaveMedia(*wave);
    first->openReader(7, nullptr);

    constexpr int kOffset = 5;
    TMediaBuffers<double> buffers(2, 300);
    // Channels 0 and 2, at an offset into the arrays; the frames before it stay.
    ASSERT_EQ(first->readDoubleForReader(nullptr, 7, 1000, 256, 0b101, buffers.pointers.data(), kOffset, nullptr), 256);
    EXPECT_EQ(buffers.samples[0][0], 7.0);
    for (int i = 0; i < 256; i += 5) {
        ASSERT_EQ(buffers.samples[0][size_t(kOffset + i)], ExpectedSample(1000 + i, 0, kLength));
        ASSERT_EQ(buffers.samples[1][size_t(kOffset + i)], ExpectedSample(1000 + i, 2, kLength));
    }

    // An edit reaches the next read, through another medium of the same document.
    TChannelLists& lists = wave->writableChannelLists();
    TAudioSegmentList::Ptr silenced = TAudioSegmentList::copySegments(*lists[2]);
    silenced->silenceRange(0, kLength - 1);
    lists[2] = silenced;
    ASSERT_EQ(second->readDoubleForReader(nullptr, 7, 1000, 256, 0b101, buffers.pointers.data(), 0, nullptr), 256);
    EXPECT_EQ(buffers.samples[0][3], ExpectedSample(1003, 0, kLength));
    EXPECT_EQ(buffers.samples[1][3], 0.0);

    // A closed reader is made again on demand.
    second->closeReader(7);
    ASSERT_EQ(first->readDoubleForReader(nullptr, 7, 10, 16, 0b1, buffers.pointers.data(), 0, nullptr), 16);
    EXPECT_EQ(buffers.samples[0][3], ExpectedSample(13, 0, kLength));
    EXPECT_EQ(first->readDoubleForReader(nullptr, 7, 10, 16, 0b1, buffers.pointers.data(), -1, nullptr), 0);
}

class AudioFileInfoLookup : public ::testing::Test
{
protected:
    void SetUp() override { ClearAudioFileInfoCache(); }
    void TearDown() override { ClearAudioFileInfoCache(); }

    QTemporaryDir m_folder;
};

TEST_F(AudioFileInfoLookup, ReadsTheFormatOfAudioFilesOnly)
{
    const QString wav = WriteWav(m_folder.filePath(QStringLiteral("a.wav")), 2, 4410);
    TAudioFileInfo info = LookUpAudioFileInfo(QFileInfo(wav));
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.lengthFrames, 4410);
    EXPECT_EQ(info.bitRate, 44100 * 2 * 16);

    // A changed file is read again.
    WriteWav(wav, 1, 100);
    info = LookUpAudioFileInfo(QFileInfo(wav));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.lengthFrames, 100);

    const QString text = m_folder.filePath(QStringLiteral("notes.wav"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF\x10\x00\x00\x00WAVEfmt damaged");
    file.close();
    EXPECT_FALSE(LookUpAudioFileInfo(QFileInfo(text)).hasAudio());
    EXPECT_FALSE(LookUpAudioFileInfo(QFileInfo(m_folder.filePath(QStringLiteral("missing.wav")))).hasAudio());
    EXPECT_FALSE(LookUpAudioFileInfo(QFileInfo(m_folder.path())).hasAudio());
}

TEST_F(AudioFileInfoLookup, AnswersFromAnOpenFile)
{
    TAudioFileOpenOptions options;
    options.path = WriteWav(m_folder.filePath(QStringLiteral("open.wav")), 3, 2000);
    const std::shared_ptr<TAudioFile> open = OpenAudioFile(options);
    ASSERT_TRUE(open);
    const TAudioFileInfo info = LookUpAudioFileInfo(QFileInfo(options.path));
    EXPECT_EQ(info.channels, 3);
    EXPECT_EQ(info.lengthFrames, 2000);
}

} // namespace
