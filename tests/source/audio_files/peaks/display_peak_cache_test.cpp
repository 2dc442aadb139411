#include "source/audio_files/peaks/display/display_peak_cache.h"

#include "source/audio_files/peaks/peak_code.h"
#include "source/audio_files/peaks/peak_file_builder.h"
#include "foundation/system/elapsed_time.h"
#include "source/audio_files/peaks/waveform_audio_object.h"
#include "source/audio_files/peaks/waveform_image_access.h"
#include "source/audio_files/peaks/waveform_preferences.h"
#include "source/audio_files/segments/audio_file_segment.h"
#include "tests/source/audio_files/peaks/peak_image_fixture.h"

#include <cfloat>

namespace {

using PeakReference::TChannels;

// An audio object over whole audio files, or over pieces of them.
class TTestAudioObject final : public IWaveformAudioObject
{
public:
    struct TPiece
    {
        std::shared_ptr<TAudioFile> file; // null: silence
        int64_t offset = 0;
        int64_t length = 0;
    };

    TTestAudioObject(const QList<TPiece>& pieces, int32_t channels)
    {
        for (int32_t c = 0; c < channels; ++c) {
            TAudioSegmentList::Ptr list = TAudioSegmentList::create();
            for (const TPiece& piece : pieces) {
                if (!piece.file) {
                    list->appendSilence(piece.length);
                    continue;
                }
                auto* segment = new TAudioFileSegment(piece.file, piece.length, c);
                segment->offset = piece.offset;
                list->insertSegment(segment, list->length());
            }
            m_lists.append(list);
        }
    }

    explicit TTestAudioObject(const std::shared_ptr<TAudioFile>& file)
        : TTestAudioObject({{file, 0, file->frameCount()}}, int32_t(file->channelCount()))
    {
    }

    int32_t sampleRate() const override { return 44100; }
    int64_t length() const override { return m_lists.isEmpty() ? 0 : m_lists[0]->length(); }
    TChannelLists channelLists() const override
    {
        ++listRequests;
        return m_lists;
    }

    mutable int listRequests = 0;

private:
    TChannelLists m_lists;
};

float Value(uint16_t code)
{
    return PeakCodeValue(code) / 2048.0f;
}

class DisplayPeakCacheTest : public PeakImageFixture
{
protected:
    void TearDown() override
    {
        DestroySparePeakCache();
        PeakImageFixture::TearDown();
    }

    struct TColumns
    {
        int32_t status = -1;
        std::vector<std::vector<TPeak>> channels;
    };

    static TColumns read(TWavePhotoCache& cache, IWaveformAudioObject& object, int32_t channels, int32_t mode,
                         const TWaveformZoom& zoom, int64_t first, int64_t last)
    {
        std::vector<const TPeak*> pointers;
        int32_t capacity = 0;
        TColumns result;
        result.status =
            ReadPeakColumns(cache, object, PeakColumnRequest(channels, mode), zoom, first, last, pointers, capacity);
        const int64_t alignedFirst = zoom.samplesPerColumn >= 1 ? first / zoom.samplesPerColumn * zoom.samplesPerColumn : first;
        const int64_t count = zoom.lastPixel(last - alignedFirst) + 1;
        EXPECT_GE(capacity, count);
        for (const TPeak* pointer : pointers)
            result.channels.emplace_back(pointer, pointer + count);
        return result;
    }

    static TWaveformZoom zoomOf(int64_t samplesPerColumn) { return TWaveformZoom::fromSamplesPerPixel(double(samplesPerColumn)); }

    // The columns that the peak grid gives at a zoom of whole columns: the
    // whole peaks of the chosen level that end in a column belong to it;
    // the last column takes what is left.
    static std::vector<TPeak> ExpectedColumns(const std::vector<std::vector<TPeak>>& levels, size_t channels,
                                              size_t channel, int64_t frames, int64_t samplesPerColumn)
    {
        int level = 0;
        while (level + 1 < int(levels.size()) && int64_t(WaveformLevelFactor(level + 1)) <= samplesPerColumn)
            ++level;
        const int64_t factor = int64_t(WaveformLevelFactor(level));
        const int64_t peaks = int64_t(levels[size_t(level)].size() / channels);
        const int64_t columns = (frames - 1) / samplesPerColumn + 1;
        std::vector<TPeak> expected;
        int64_t next = 0;
        for (int64_t column = 0; column < columns; ++column) {
            int64_t last = (column + 1) * samplesPerColumn / factor - 1;
            if (column == columns - 1)
                last = peaks - 1;
            TPeak merged = kEmptyPeak;
            for (; next <= std::min(last, peaks - 1); ++next)
                MergePeak(merged, levels[size_t(level)][size_t(next) * channels + channel]);
            expected.push_back(merged);
        }
        return expected;
    }
};

TEST_F(DisplayPeakCacheTest, ColumnsAtEveryZoomComeFromTheRightLevel)
{
    const int64_t frames = 100000; // imaged in memory at the first request
    const TChannels signal = PeakReference::KnownPeakSignal(2, frames);
    auto file = openSignal(signal, QStringLiteral("zoom.raw"));
    TTestAudioObject object(file);
    const auto levels = PeakReference::Levels(signal, 44100, RmsMilliseconds());
    for (const int64_t samplesPerColumn : {256, 300, 2048, 3000, 16384, 20000, 99999}) {
        TWavePhotoCache cache(0);
        const TColumns columns = read(cache, object, 2, 0, zoomOf(samplesPerColumn), 0, frames - 1);
        EXPECT_EQ(columns.status, 0) << samplesPerColumn;
        for (size_t channel = 0; channel < 2; ++channel) {
            const std::vector<TPeak> expected = ExpectedColumns(levels, 2, channel, frames, samplesPerColumn);
            ASSERT_EQ(columns.channels[channel].size(), expected.size()) << samplesPerColumn;
            for (size_t column = 0; column < expected.size(); ++column) {
                const TPeak& got = columns.channels[channel][column];
                ASSERT_EQ(got.maximum, expected[column].maximum) << samplesPerColumn << " column " << column;
                ASSERT_EQ(got.minimum, expected[column].minimum) << samplesPerColumn << " column " << column;
                ASSERT_EQ(got.rms, expected[column].rms) << samplesPerColumn << " column " << column;
            }
        }
    }
}

TEST_F(DisplayPeakCacheTest, NarrowColumnsAreReadStraightFromTheAudio)
{
    const TChannels signal = PeakReference::KnownPeakSignal(2, 3000);
    auto file = openSignal(signal, QStringLiteral("narrow.raw"));
    TTestAudioObject object(file);
    for (const int32_t mode : {0, 1}) {
        // Mid and side: display channel 0 = (L + R) / 2, channel 1 = (L - R) / 2.
        const auto displayed = [&](size_t channel, size_t frame) {
            if (mode == 0)
                return signal[channel][frame];
            return channel == 0 ? (signal[0][frame] + signal[1][frame]) / 2.0f
                                : (signal[0][frame] - signal[1][frame]) / 2.0f;
        };
        for (const int64_t samplesPerColumn : {1, 4, 8}) {
            TWavePhotoCache cache(0);
            const TColumns columns = read(cache, object, 2, mode, zoomOf(samplesPerColumn), 1000, 1799);
            ASSERT_EQ(columns.status, 0);
            for (size_t channel = 0; channel < 2; ++channel) {
                for (size_t column = 0; column < columns.channels[channel].size(); ++column) {
                    float maximum = -FLT_MAX;
                    float minimum = FLT_MAX;
                    for (int64_t i = 0; i < samplesPerColumn; ++i) {
                        const float value = displayed(channel, size_t(1000 + int64_t(column) * samplesPerColumn + i));
                        maximum = std::max(maximum, value);
                        minimum = std::min(minimum, value);
                    }
                    const TPeak& got = columns.channels[channel][column];
                    ASSERT_EQ(got.maximum, FloatToPeakCode(maximum * 2048.0f)) << mode << " " << samplesPerColumn;
                    ASSERT_EQ(got.minimum, FloatToPeakCode(minimum * 2048.0f)) << mode << " " << samplesPerColumn;
                    ASSERT_EQ(got.rms, 0);
                }
            }
        }
        // Zoomed in: every column of a sample carries it as maximum, 0 as minimum.
        TWavePhotoCache cache(0);
        const TColumns columns = read(cache, object, 2, mode, TWaveformZoom::fromSamplesPerPixel(1.0 / 3.0), 500, 509);
        ASSERT_EQ(columns.status, 0);
        ASSERT_EQ(columns.channels[1].size(), 30u);
        for (size_t column = 0; column < 30; ++column) {
            const TPeak& got = columns.channels[1][column];
            ASSERT_EQ(got.maximum, FloatToPeakCode(displayed(1, 500 + column / 3) * 2048.0f)) << column;
            ASSERT_EQ(got.minimum, 0) << column;
        }
    }
}

TEST_F(DisplayPeakCacheTest, MidSideColumnsComeFromTheMidSideImage)
{
    const int64_t frames = 60000;
    const TChannels signal = PeakReference::KnownPeakSignal(2, frames);
    TChannels midSide(2, std::vector<float>(size_t(frames)));
    for (size_t i = 0; i < size_t(frames); ++i) {
        midSide[0][i] = (signal[0][i] + signal[1][i]) * 0.5f;
        midSide[1][i] = (signal[0][i] - signal[1][i]) * 0.5f;
    }
    auto file = openSignal(signal, QStringLiteral("ms.raw"));
    TTestAudioObject object(file);
    TWavePhotoCache cache(0);
    const TColumns columns = read(cache, object, 2, 1, zoomOf(2048), 0, frames - 1);
    ASSERT_EQ(columns.status, 0);
    EXPECT_TRUE(file->images().peaks[1].isOpen());
    EXPECT_FALSE(file->images().peaks[0].isOpen()); // the mid/side display needs only its own kind
    const auto levels = PeakReference::Levels(midSide, 44100, RmsMilliseconds());
    for (size_t channel = 0; channel < 2; ++channel) {
        const std::vector<TPeak> expected = ExpectedColumns(levels, 2, channel, frames, 2048);
        for (size_t column = 0; column < expected.size(); ++column) {
            ASSERT_EQ(columns.channels[channel][column].maximum, expected[column].maximum) << channel << " " << column;
            ASSERT_EQ(columns.channels[channel][column].minimum, expected[column].minimum) << channel << " " << column;
        }
    }
}

TEST_F(DisplayPeakCacheTest, RepaintsAndScrollsReuseTheColumns)
{
    const int64_t frames = 100000;
    const TChannels signal = PeakReference::KnownPeakSignal(1, frames);
    auto file = openSignal(signal, QStringLiteral("scroll.raw"));
    TTestAudioObject object(file);
    const TWaveformZoom zoom = zoomOf(512);

    TWavePhotoCache cache(0);
    const TColumns whole = read(cache, object, 1, 0, zoom, 0, 51199);
    const int requests = object.listRequests;
    // A repaint inside the cached range reads nothing.
    const TColumns inside = read(cache, object, 1, 0, zoom, 5120, 40959);
    EXPECT_EQ(object.listRequests, requests);
    EXPECT_TRUE(std::equal(inside.channels[0].begin(), inside.channels[0].end(), whole.channels[0].begin() + 10,
                           [](const TPeak& a, const TPeak& b) { return std::memcmp(&a, &b, 8) == 0; }));

    // A scroll by a few columns: the overlap comes from the spare, the new
    // columns are read, and all agree with a read into a fresh cache.
    const TColumns scrolled = read(cache, object, 1, 0, zoom, 4 * 512, 51199 + 4 * 512);
    TWavePhotoCache fresh(0);
    const TColumns reference = read(fresh, object, 1, 0, zoom, 4 * 512, 51199 + 4 * 512);
    ASSERT_EQ(scrolled.channels[0].size(), reference.channels[0].size());
    for (size_t column = 0; column < reference.channels[0].size(); ++column) {
        ASSERT_EQ(scrolled.channels[0][column].maximum, reference.channels[0][column].maximum) << column;
        ASSERT_EQ(scrolled.channels[0][column].minimum, reference.channels[0][column].minimum) << column;
    }
    EXPECT_EQ(SparePeakCache().cachedFirst, 0); // the old columns went to the spare
    EXPECT_LE(cache.cachedFirst, 4 * 512); // and widened this cache

    // A new zoom reads everything again.
    const TColumns zoomed = read(cache, object, 1, 0, zoomOf(1024), 0, 51199);
    EXPECT_EQ(cache.zoomFactor, 1024.0);
    TWavePhotoCache freshZoom(0);
    const TColumns zoomReference = read(freshZoom, object, 1, 0, zoomOf(1024), 0, 51199);
    for (size_t column = 0; column < zoomReference.channels[0].size(); ++column)
        ASSERT_EQ(zoomed.channels[0][column].maximum, zoomReference.channels[0][column].maximum) << column;
}

TEST_F(DisplayPeakCacheTest, TheRangeStartsOnAColumnAndEndsInFlatColumns)
{
    const TChannels signal = PeakReference::KnownPeakSignal(1, 10000);
    auto file = openSignal(signal, QStringLiteral("edges.raw"));
    TTestAudioObject object(file);
    TWavePhotoCache cache(0);
    // 1000 is not a multiple of 512: the read starts at 512.
    const TColumns columns = read(cache, object, 1, 0, zoomOf(512), 1000, 14999);
    TWavePhotoCache whole(0);
    const TColumns reference = read(whole, object, 1, 0, zoomOf(512), 0, 9999);
    EXPECT_EQ(columns.channels[0][0].maximum, reference.channels[0][1].maximum);
    // Beyond the end of the audio: (0, 0, 0).
    const TPeak& past = columns.channels[0].back();
    EXPECT_EQ(past.maximum, 0);
    EXPECT_EQ(past.minimum, 0);
    EXPECT_EQ(past.rms, 0);
}

TEST_F(DisplayPeakCacheTest, ColumnsAcrossSegmentsAndSilence)
{
    // Two files, each imaged, and silence between them, at borders off the grid.
    const TChannels high(1, std::vector<float>(50000, 0.25f));
    const TChannels low(1, std::vector<float>(50000, -0.5f));
    auto first = openSignal(high, QStringLiteral("high.raw"));
    auto second = openSignal(low, QStringLiteral("low.raw"));
    TTestAudioObject object({{first, 1000, 30100}, {nullptr, 0, 5000}, {second, 333, 40000}}, 1);
    TWavePhotoCache cache(0);
    const int64_t samplesPerColumn = 4096;
    const TColumns columns = read(cache, object, 1, 0, zoomOf(samplesPerColumn), 0, object.length() - 1);
    ASSERT_EQ(columns.status, 0);
    for (size_t column = 0; column < columns.channels[0].size(); ++column) {
        const int64_t start = int64_t(column) * samplesPerColumn;
        const int64_t end = start + samplesPerColumn - 1;
        const bool hasHigh = start < 30100 + samplesPerColumn; // the grid may carry frames one column on
        const bool hasSilence = end >= 30100 && start < 35100 + samplesPerColumn;
        const bool hasLow = end >= 35100;
        const float maximum = Value(columns.channels[0][column].maximum);
        const float minimum = Value(columns.channels[0][column].minimum);
        if (!hasSilence && !hasLow) {
            EXPECT_EQ(maximum, 0.25f) << column;
        }
        if (!hasSilence && !hasHigh) {
            EXPECT_EQ(minimum, -0.5f) << column;
        }
        EXPECT_LE(maximum, 0.25f) << column;
        EXPECT_GE(minimum, -0.5f) << column;
        if (start >= 30100 && end < 35100) {
            // Inside the silence (and whatever the grid left of the file before it).
            EXPECT_GE(maximum, 0.0f) << column;
            EXPECT_LE(minimum, 0.0f) << column;
        }
    }
    // Some column holds the end of the first file and the silence, some the
    // silence and the start of the second file.
    bool highAndSilence = false;
    bool silenceAndLow = false;
    for (const TPeak& peak : columns.channels[0]) {
        highAndSilence |= Value(peak.maximum) == 0.25f && Value(peak.minimum) == 0.0f;
        silenceAndLow |= Value(peak.maximum) == 0.0f && Value(peak.minimum) == -0.5f;
    }
    EXPECT_TRUE(highAndSilence);
    EXPECT_TRUE(silenceAndLow);

    // Short pieces at the borders were read from the audio and kept in their
    // segment's memo; a second read in a fresh cache uses them and agrees.
    int memos = 0;
    for (AAudioFileSegment* segment = object.channelLists()[0]->first(); segment; segment = segment->next) {
        for (const TSegmentAuxiliary& entry : segment->auxiliary)
            memos += entry.value > 0 ? 1 : 0;
    }
    EXPECT_GT(memos, 0);
    TWavePhotoCache again(0);
    const TColumns repeated = read(again, object, 1, 0, zoomOf(samplesPerColumn), 0, object.length() - 1);
    for (size_t column = 0; column < columns.channels[0].size(); ++column) {
        EXPECT_EQ(repeated.channels[0][column].maximum, columns.channels[0][column].maximum) << column;
        EXPECT_EQ(repeated.channels[0][column].minimum, columns.channels[0][column].minimum) << column;
    }
}

TEST_F(DisplayPeakCacheTest, WhileTheImageBuildsTheReadIsPendingThenReal)
{
    const int64_t frames = kInMemoryImageFrames + 50000; // a background build
    const TChannels signal = PeakReference::KnownPeakSignal(2, frames);
    auto file = openSignal(signal, QStringLiteral("pending.raw"));
    TTestAudioObject object(file);
    TWavePhotoCache cache(0);
    const TWaveformZoom zoom = zoomOf(2048);
    TColumns columns = read(cache, object, 2, 0, zoom, 0, frames - 1);
    EXPECT_EQ(columns.status, 1);
    for (const TPeak& peak : columns.channels[0]) {
        // The preview or flat columns, never garbage.
        EXPECT_LE(std::fabs(PeakCodeValue(peak.maximum)), 2048.0f);
        EXPECT_LE(std::fabs(PeakCodeValue(peak.minimum)), 2048.0f);
    }
    ASSERT_TRUE(waitForBuild(file->images().peaks[0]));
    columns = read(cache, object, 2, 0, zoom, 0, frames - 1);
    EXPECT_EQ(columns.status, 0);
    const auto levels = PeakReference::Levels(signal, 44100, RmsMilliseconds());
    const std::vector<TPeak> expected = ExpectedColumns(levels, 2, 1, frames, 2048);
    for (size_t column = 0; column < expected.size(); ++column)
        ASSERT_EQ(columns.channels[1][column].maximum, expected[column].maximum) << column;
}

TEST_F(DisplayPeakCacheTest, EveryChannelShowsItsOwnEntryOfTheBuildsPreview)
{
    const int64_t frames = kInMemoryImageFrames + 1000;
    auto file = openSignal(PeakReference::KnownPeakSignal(2, frames), QStringLiteral("preview.raw"));
    TTestAudioObject object(file);
    // A build of the file runs (its reference is marked building) and has
    // taken the first 20 blocks at a slow rate: the preview reads level 0.
    const TChannels fed = PeakReference::KnownPeakSignal(2, 20 * 256);
    file->images().peaks[0].building = 1;
    TPeakFileBuilder builder(0, 44100, 2, nullptr, {0, RmsMilliseconds()});
    builder.setAudioFile(file);
    const float* pointers[] = {fed[0].data(), fed[1].data()};
    builder.addSamples(pointers, 20 * 256);
    builder.setStartMilliseconds(ElapsedMilliseconds() - 100000);
    // A progress message of the kind makes the readers fetch the preview anew.
    PostMainThreadTaskMessage(new TMessOnBuildImageProgress(file, 0.1f, 0), 1);

    TWavePhotoCache cache(0);
    const TColumns columns = read(cache, object, 2, 0, zoomOf(256), 0, 10 * 256 - 1);
    EXPECT_EQ(columns.status, 1);
    const auto levels = PeakReference::Levels(fed, 44100, RmsMilliseconds());
    // The ten newest points, 10 to 19, one per column, each channel its own.
    for (size_t column = 0; column < 10; ++column) {
        for (size_t channel = 0; channel < 2; ++channel) {
            const TPeak& expected = levels[0][(10 + column) * 2 + channel];
            EXPECT_EQ(columns.channels[channel][column].maximum, expected.maximum) << column << " " << channel;
            EXPECT_EQ(columns.channels[channel][column].minimum, expected.minimum) << column << " " << channel;
        }
    }
    builder.finish();
    file->images().peaks[0].building = 0;
}

TEST_F(DisplayPeakCacheTest, AnImageThatCannotBeBuiltFailsTheRead)
{
    const int64_t frames = kInMemoryImageFrames + 1000;
    auto file = openSignal(PeakReference::KnownPeakSignal(1, frames), QStringLiteral("fail.raw"));
    file->images().peaksBuildable = false; // a build of this family failed before
    TTestAudioObject object(file);
    TWavePhotoCache cache(0);
    const TColumns columns = read(cache, object, 1, 0, zoomOf(4096), 0, frames - 1);
    EXPECT_EQ(columns.status, 3);
    EXPECT_EQ(columns.channels[0][3].maximum, 0);
}

TEST(ChoosePeakLevelTest, TheCoarsestLevelNotWiderThanTheColumn)
{
    TWaveformImageData<TPeak> image;
    TWaveformImageHeader header;
    InitWaveformImageHeader(header, kPeakFamily);
    header.channels = 1;
    header.counts[0] = 80; // 20000 frames: levels 0 to 2
    header.counts[1] = 10;
    header.counts[2] = 2;
    const uint8_t data[8] = {};
    image.setLevels(header, data);
    const struct
    {
        int64_t width;
        int32_t samplesPerPoint;
    } cases[] = {{100, 256}, {256, 256}, {2047, 256}, {2048, 2048}, {16384, 16384}, {1000000, 16384}};
    for (const auto& c : cases)
        EXPECT_EQ(ChoosePeakLevel(image, c.width).samplesPerPoint, c.samplesPerPoint) << c.width;
}

} // namespace
