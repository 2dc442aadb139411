#include "source/audio_files/peaks/peak_file_builder.h"

#include "source/audio_files/audio_file.h"
#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/waveform_image_set.h"
#include "foundation/files/file.h"
#include "foundation/system/elapsed_time.h"
#include "tests/source/audio_files/peaks/peak_reference.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using PeakReference::TChannels;

class PeakFileBuilderTest : public ::testing::Test
{
protected:
    // Builds a peak file of the signal, fed in blocks of blockFrames, and
    // returns the whole file.
    QByteArray build(const TChannels& signal, int32_t blockFrames, int32_t sampleRate = 44100, int32_t rms = 500)
    {
        const QString path = m_folder.filePath(QStringLiteral("image.gpk"));
        {
            TFile output(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
            TPeakFileBuilder builder(0, sampleRate, int32_t(signal.size()), &output, {0, rms});
            feed(builder, signal, blockFrames);
            EXPECT_TRUE(builder.finish(QDateTime::fromSecsSinceEpoch(1234567, Qt::UTC)));
        }
        return PeakReference::ReadFileBytes(path);
    }

    static void feed(TPeakFileBuilder& builder, const TChannels& signal, int32_t blockFrames)
    {
        const size_t frames = signal.empty() ? 0 : signal[0].size();
        std::vector<const float*> pointers(signal.size());
        for (size_t start = 0; start < frames; start += size_t(blockFrames)) {
            for (size_t c = 0; c < signal.size(); ++c)
                pointers[c] = signal[c].data() + start;
            builder.addSamples(pointers.data(), int32_t(std::min(frames - start, size_t(blockFrames))));
        }
    }

    // The file's level data must be the reference, then padding, then a
    // header that describes exactly that.
    static void expectReferenceFile(const QByteArray& file, const TChannels& signal, int32_t rms = 500)
    {
        const auto levels = PeakReference::Levels(signal, 44100, rms);
        const QByteArray data = PeakReference::LevelData(levels);
        ASSERT_EQ(file.size(), (data.size() + 7) / 8 * 8 + kWaveformHeaderSize) << "frames " << signal[0].size();
        ASSERT_TRUE(file.left(data.size()) == data) << "level data of " << signal[0].size() << " frames";
        EXPECT_EQ(file.mid(data.size(), file.size() - kWaveformHeaderSize - data.size()),
                  QByteArray(file.size() - kWaveformHeaderSize - data.size(), '\0'));
        const TWaveformImageHeader header = PeakReference::HeaderOf(file);
        EXPECT_TRUE(HasFamilyTagAndVersion(header, kPeakFamily));
        EXPECT_EQ(header.checksum, WaveformImageHeaderCrc(header));
        EXPECT_EQ(header.frames, signal[0].size());
        EXPECT_EQ(header.channels, signal.size());
        EXPECT_EQ(header.rmsMilliseconds, rms);
        EXPECT_EQ(header.audioDate, 1234567u);
        uint64_t offset = 0;
        for (int level = 0; level < kWaveformLevels; ++level) {
            const uint64_t count = size_t(level) < levels.size() ? levels[size_t(level)].size() / signal.size() : 0;
            EXPECT_EQ(header.counts[level], count) << "level " << level;
            EXPECT_EQ(header.offsets[level], count ? offset : 0) << "level " << level;
            offset += count * signal.size() * 8;
        }
    }

    QTemporaryDir m_folder;
};

TEST_F(PeakFileBuilderTest, EveryLevelOfAGeneratedSignalIsBitExact)
{
    const struct
    {
        size_t channels;
        uint64_t frames;
    } cases[] = {
        {2, 1000}, // a partial level-0 point, no level 1
        {1, 256},
        {1, 257},
        {2, 2047},
        {2, 2048}, // one complete level-1 point
        {2, 2049}, // a partial level-1 point that is the empty point
        {3, 16384 * 3 + 2048 * 5 + 300}, // three levels with partial points on each
        {6, 2730 * 256 + 1000}, // more than one level-0 buffer of six channels
    };
    for (const auto& c : cases) {
        const TChannels signal = PeakReference::KnownPeakSignal(c.channels, c.frames);
        expectReferenceFile(build(signal, 4096), signal);
    }
}

TEST_F(PeakFileBuilderTest, BlockMaximaAndMinimaAreTheSignalsAndLevelsMergeThem)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, 5000);
    const QByteArray file = build(signal, 777);
    const TWaveformImageHeader header = PeakReference::HeaderOf(file);
    ASSERT_EQ(header.counts[0], 20u);
    const auto* points = reinterpret_cast<const TPeak*>(file.constData());
    for (uint64_t block = 0; block < 19; ++block) { // the partial block 19 misses its spikes
        for (size_t c = 0; c < 2; ++c) {
            const TPeak& point = points[block * 2 + c];
            EXPECT_EQ(PeakCodeValue(point.maximum), PeakReference::BlockMaximum(block, c) * 2048.0f) << block;
            EXPECT_EQ(PeakCodeValue(point.minimum), PeakReference::BlockMinimum(block, c) * 2048.0f) << block;
        }
    }
    // Level 1, point 1 covers blocks 8 to 15.
    const auto* level1 = reinterpret_cast<const TPeak*>(file.constData() + header.offsets[1]);
    float maximum = -1.0f;
    float minimum = 1.0f;
    for (uint64_t block = 8; block < 16; ++block) {
        maximum = std::max(maximum, PeakReference::BlockMaximum(block, 1));
        minimum = std::min(minimum, PeakReference::BlockMinimum(block, 1));
    }
    EXPECT_EQ(PeakCodeValue(level1[1 * 2 + 1].maximum), maximum * 2048.0f);
    EXPECT_EQ(PeakCodeValue(level1[1 * 2 + 1].minimum), minimum * 2048.0f);
}

TEST_F(PeakFileBuilderTest, TheSizeOfTheFeedingBlocksDoesNotMatter)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, 40000);
    const QByteArray reference = build(signal, 4096);
    for (const int32_t blockFrames : {1, 100, 255, 256, 257, 65536})
        EXPECT_TRUE(build(signal, blockFrames) == reference) << blockFrames;
}

TEST_F(PeakFileBuilderTest, DoubleSamplesGiveTheSameFileFromAnyStartFrame)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, 3000);
    std::vector<std::vector<double>> doubles(2, std::vector<double>(3100, 9.0));
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 3000; ++i)
            doubles[c][i + 100] = signal[c][i]; // the first 100 frames are not fed
    const QString path = m_folder.filePath(QStringLiteral("double.gpk"));
    {
        TFile output(path, TFileOpenMode(EOpenFlag::Create | EOpenFlag::ReadWrite));
        TPeakFileBuilder builder(0, 44100, 2, &output, {0, 500});
        const double* pointers[] = {doubles[0].data(), doubles[1].data()};
        builder.addSamples(pointers, 100, 1000);
        builder.addSamples(pointers, 1100, 2000);
        builder.finish(QDateTime::fromSecsSinceEpoch(1234567, Qt::UTC));
    }
    expectReferenceFile(PeakReference::ReadFileBytes(path), signal);
}

TEST_F(PeakFileBuilderTest, FullScaleDcAndSine)
{
    // DC: maximum and minimum at full scale, RMS rising to √2 × 2048, no crest.
    TChannels dc(1, std::vector<float>(44100 * 3, 1.0f));
    QByteArray file = build(dc, 4096);
    auto* points = reinterpret_cast<const TPeak*>(file.constData());
    const uint64_t count = PeakReference::HeaderOf(file).counts[0];
    for (uint64_t k = 0; k < count; ++k) {
        ASSERT_EQ(points[k].maximum, 0x6800);
        ASSERT_EQ(points[k].minimum, 0x6800);
    }
    // The follower rises from 0: the crest byte falls to 0 once it passes the peak.
    EXPECT_GT(points[0].crest, 0);
    EXPECT_EQ(points[count - 1].crest, 0);
    EXPECT_NEAR(PeakCodeValue(points[count - 1].rms), std::sqrt(2.0f) * 2048.0f, 2048.0f * 0.01f);

    // A 1 kHz sine: after three seconds its RMS value reads full scale.
    TChannels sine(1, std::vector<float>(44100 * 3));
    for (size_t i = 0; i < sine[0].size(); ++i)
        sine[0][i] = float(std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / 44100.0));
    file = build(sine, 4096);
    points = reinterpret_cast<const TPeak*>(file.constData());
    const TPeak& last = points[PeakReference::HeaderOf(file).counts[0] - 2];
    EXPECT_NEAR(PeakCodeValue(last.rms), 2048.0f, 2048.0f * 0.01f);
    EXPECT_EQ(last.crest, 0);
}

TEST_F(PeakFileBuilderTest, AnEmptyBuildWritesAHeaderAlone)
{
    const QByteArray file = build(TChannels(2), 4096);
    ASSERT_EQ(file.size(), kWaveformHeaderSize);
    const TWaveformImageHeader header = PeakReference::HeaderOf(file);
    EXPECT_EQ(header.frames, 0u);
    for (int level = 0; level < kWaveformLevels; ++level)
        EXPECT_EQ(header.counts[level], 0u);
}

TEST_F(PeakFileBuilderTest, AnInMemoryBuildHoldsTheSameLevels)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, 20000);
    const QByteArray file = build(signal, 4096);
    TPeakFileBuilder builder(0, 44100, 2, nullptr, {0, 500});
    builder.reserveMemory(EstimatePeakImageSize(2, 20000));
    feed(builder, signal, 1000);
    builder.finish(QDateTime());
    const std::vector<uint8_t> memory = builder.takeMemory();
    const QByteArray data = PeakReference::LevelData(PeakReference::Levels(signal, 44100, 500));
    ASSERT_EQ(int64_t(memory.size()), int64_t(data.size()));
    EXPECT_EQ(std::memcmp(memory.data(), data.constData(), memory.size()), 0);
    EXPECT_EQ(builder.header().audioDate, 0xFFFFFFFFull);
    EXPECT_EQ(builder.header().checksum, WaveformImageHeaderCrc(builder.header()));
}

TEST(PeakImageSizeTest, EstimatesOfInMemoryImages)
{
    const struct
    {
        int32_t channels;
        int64_t frames;
        int64_t bytes;
    } cases[] = {{1, 256, 2048 + 256 + 32 + 8}, {2, 1000, 4096 + 512 + 64 + 8 + 8}, {1, 0, 0}, {0, 1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(EstimatePeakImageSize(c.channels, c.frames), c.bytes) << c.channels << " " << c.frames;
}

class PeakPreviewTest : public ::testing::Test
{
protected:
    std::shared_ptr<TAudioFile> m_file = std::make_shared<TAudioFile>();
};

TEST_F(PeakPreviewTest, APreviewReadsTheLevelThatFitsTheFeedingRate)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, 20000);
    TPeakFileBuilder builder(0, 44100, 2, nullptr, {0, 500});
    builder.setAudioFile(m_file);
    const float* pointers[] = {signal[0].data(), signal[1].data()};
    builder.addSamples(pointers, 20000);
    const QByteArray reference = PeakReference::LevelData(PeakReference::Levels(signal, 44100, 500));
    const auto* expected = reinterpret_cast<const TPeak*>(reference.constData());

    const struct
    {
        int64_t elapsedMilliseconds; // 20000 frames over this time
        int32_t samplesPerPoint;
        int32_t points;
        size_t firstPeak; // in the reference's level data, in TPeak units
    } cases[] = {
        {453, 256, 4, 74 * 2}, // about 441 frames per 10 ms: the newest level-0 points
        {1, 16384, 1, (79 + 10) * 2}, // far more: level 2, whose one point is complete
    };
    for (const auto& c : cases) {
        builder.setStartMilliseconds(ElapsedMilliseconds() - c.elapsedMilliseconds);
        TPeak destination[16];
        int32_t samplesPerPoint = 0;
        int32_t channels = 0;
        const int32_t count = GetBuildPreviewPeaks(m_file.get(), destination, 16, 4, &samplesPerPoint, &channels);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(samplesPerPoint, c.samplesPerPoint);
        ASSERT_EQ(count, c.points);
        EXPECT_EQ(std::memcmp(destination, expected + c.firstPeak, size_t(count) * 2 * sizeof(TPeak)), 0);
    }
    // The capacity limits the points: 3 values hold one stereo point.
    TPeak small[3];
    EXPECT_EQ(GetBuildPreviewPeaks(m_file.get(), small, 3, 4, nullptr, nullptr), 1);
    // Another file has no running build; a finished build gives no preview.
    TAudioFile other;
    TPeak destination[8];
    EXPECT_EQ(GetBuildPreviewPeaks(&other, destination, 8, 4, nullptr, nullptr), -1);
    builder.finish(QDateTime());
    EXPECT_EQ(GetBuildPreviewPeaks(m_file.get(), destination, 8, 4, nullptr, nullptr), -1);
}

TEST_F(PeakPreviewTest, ADestroyedBuilderLeavesTheRegistry)
{
    {
        TPeakFileBuilder builder(0, 44100, 1, nullptr, {0, 500});
        builder.setAudioFile(m_file);
        const std::vector<float> samples(1000, 0.5f);
        const float* pointers[] = {samples.data()};
        builder.addSamples(pointers, 1000);
        TPeak destination[4];
        EXPECT_GT(GetBuildPreviewPeaks(m_file.get(), destination, 4, 4, nullptr, nullptr), 0);
    }
    TPeak destination[4];
    EXPECT_EQ(GetBuildPreviewPeaks(m_file.get(), destination, 4, 4, nullptr, nullptr), -1);
}

} // namespace
