#include "source/audio_process/file_output_task.h"

#include "source/audio_process/rendered_audio_delivery.h"
#include "source/markers/marker.h"
#include "source/wave/wave.h"
#include "tests/source/audio_process/process_test_documents.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Values a 16-bit or 32-bit float document could not hold exactly.
double OutputTaskSample(int64_t frame, int32_t channel)
{
    return 0.1 + double(frame) * 1e-9 - double(channel) / 3.0;
}

class FileOutputTaskNewDocument : public ::testing::Test
{
protected:
    void TearDown() override { RenderedAudioDeliveryHooks() = {}; }

    static void writeFrames(TFileOutputTask& task, int32_t channels, int64_t frames)
    {
        std::vector<std::vector<double>> data(static_cast<size_t>(channels),
                                              std::vector<double>(static_cast<size_t>(frames)));
        std::vector<const double*> pointers;
        for (int32_t c = 0; c < channels; ++c) {
            for (int64_t f = 0; f < frames; ++f)
                data[size_t(c)][size_t(f)] = OutputTaskSample(f, c);
            pointers.push_back(data[size_t(c)].data());
        }
        ASSERT_TRUE(task.write(pointers.data(), int32_t(frames)));
    }
};

} // namespace

TEST_F(FileOutputTaskNewDocument, TakesTheRenderedSamplesAsTheyAre)
{
    const TRetainPtr<TWave> source = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100));
    TFileOutputTask task(TSamplePattern(kFormatFloat64, 2, 44100), TAudioFileFormatConfig(), QStringLiteral("Gain"),
                         source.get(), TAudioRange({0, 299}, 0b11), 0b11, nullptr);
    writeFrames(task, 2, 300);
    int placements = 0;
    RenderedAudioDeliveryHooks().placeDocument = [&](const TRetainPtr<TWave>&, const std::optional<TDockLocation>&) {
        ++placements;
        return true;
    };

    TProcessFinishRecord record;
    record.toNewDocument = true;
    record.openResult = true;
    record.postToMainThread = false;
    record.markerMode = EProcessMarkerMode::Keep;
    record.markers = TRetainPtr<TMarkerSequence>(new TMarkerSequence());
    record.markers->insertMarker(new TMarker({}, {}, 120, kMarkerGeneric, 0, 0));
    ASSERT_TRUE(task.terminate(true, record, false, nullptr));

    const TRetainPtr<TWave>& result = task.newDocument();
    ASSERT_TRUE(result);
    EXPECT_EQ(placements, 1);
    EXPECT_NE(result.get(), source.get());
    EXPECT_EQ(result->audioFormat().sampleFormat, kFormatFloat64);
    EXPECT_EQ(result->audioFormat().channelLayout.channelCount, 2);
    EXPECT_EQ(result->audioFormat().sampleRate, 44100);
    ASSERT_EQ(result->length(), 300);
    const auto samples = Samples(*result);
    for (int32_t c = 0; c < 2; ++c) {
        for (const int64_t f : {0, 151, 299})
            EXPECT_EQ(samples[size_t(c)][size_t(f)], OutputTaskSample(f, c)) << c << " " << f;
    }
    ASSERT_EQ(result->rawMarkers()->count(), 1);
    EXPECT_EQ(result->rawMarkers()->at(0).position(), 120);
    EXPECT_EQ(source->length(), 0) << "the source is left alone";
}

TEST_F(FileOutputTaskNewDocument, OneThatCannotBeShownIsNoResult)
{
    const TRetainPtr<TWave> source = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 1, 44100));
    TFileOutputTask task(TSamplePattern(kFormatFloat64, 1, 44100), TAudioFileFormatConfig(), QStringLiteral("Gain"),
                         source.get(), TAudioRange({0, 99}, 1), 1, nullptr);
    writeFrames(task, 1, 100);
    RenderedAudioDeliveryHooks().placeDocument = [](const TRetainPtr<TWave>&, const std::optional<TDockLocation>&) {
        return false;
    };
    TProcessFinishRecord record;
    record.toNewDocument = true;
    record.openResult = true;
    record.postToMainThread = false;
    EXPECT_FALSE(task.terminate(true, record, false, nullptr));
    EXPECT_FALSE(task.newDocument());
}

TEST_F(FileOutputTaskNewDocument, AnEmptyCommittedResultIsAnEmptyDocument)
{
    const TRetainPtr<TWave> source = TWave::createEmpty(nullptr, TSamplePattern(kFormatInt16, 2, 44100));
    TFileOutputTask task(TSamplePattern(kFormatFloat64, 2, 44100), TAudioFileFormatConfig(), QStringLiteral("Gain"),
                         source.get(), TAudioRange({0, 99}, 0b11), 0b11, nullptr);
    TProcessFinishRecord record;
    record.toNewDocument = true;
    record.openResult = true;
    record.postToMainThread = false;
    ASSERT_TRUE(task.terminate(true, record, false, nullptr));
    ASSERT_TRUE(task.newDocument());
    EXPECT_EQ(task.newDocument()->length(), 0);
    EXPECT_EQ(task.newDocument()->audioFormat().channelLayout.channelCount, 2);
}
