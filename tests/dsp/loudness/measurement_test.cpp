#include "dsp/float_channel_view.h"
#include "dsp/loudness/measurement.h"
#include "dsp/shifted_channels.h"

#include "foundation/threads/thread_pool.h"
#include "tests/dsp/test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace Halvorn::DSP;

class MeasurementTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pool = new TThreadPool(nullptr, kNormalThreadPriority, "MeasurementPool");
        pool->setupThreads({3, 0}, BAWaitAllThreadsStarted(true));
    }
    static void TearDownTestSuite()
    {
        delete pool;
        pool = nullptr;
    }

    struct TMeters
    {
        TMeters(int channels, int block)
            : loudness(1, 48000.0, block)
            , truePeak(48000.0, block, 4.0f)
        {
            EXPECT_FALSE(loudness.activate());
            loudness.reset();
            loudness.setupArrangement(channels, channels, 0, (uint64_t(1) << channels) - 1);
            EXPECT_FALSE(truePeak.activate());
            truePeak.reset();
            EXPECT_EQ(truePeak.setupChannels(channels, channels, 0), 0);
        }
        Loudness loudness;
        TruePeak truePeak;
    };

    static std::vector<std::vector<double>> Programme(int channels, int frames)
    {
        std::vector<std::vector<double>> data(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                data[std::size_t(c)].push_back((0.3 + 0.1 * c) * std::sin(2.0 * std::numbers::pi * (440.0 + 50.0 * c) * i / 48000.0)
                                               * (i % 48000 < 24000 ? 1.0 : 0.1));
        return data;
    }

    static inline TThreadPool* pool = nullptr;
};

TEST_F(MeasurementTest, ParallelPiecesMeasureAsTheMetersFedDirectly)
{
    const auto programme = Programme(2, 5 * 48000 + 123);
    std::vector<const double*> pointers = {programme[0].data(), programme[1].data()};
    const int64_t frames = int64_t(programme[0].size());

    TMeters direct(2, 4096);
    for (int64_t at = 0; at < frames; at += 4096) {
        const double* piece[2] = {pointers[0] + at, pointers[1] + at};
        const int32_t n = int32_t(std::min<int64_t>(4096, frames - at));
        direct.loudness.process(piece, n);
        direct.truePeak.process(TExecutorRef {}, piece, n);
    }

    struct TCase
    {
        const char* name;
        bool taskSet;
        bool executor;
    };
    const TCase cases[] = {
        {"parallel on the executor", true, true},
        {"task set without executor", true, false},
        {"one after the other", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMeters meters(2, 4096);
        TParallelTaskSet tasks(true, false);
        const TExecutorRef executor {c.executor ? pool : nullptr, kNormalTaskPriority};
        MeasureLoudnessAndTruePeak(executor, c.taskSet ? &tasks : nullptr, &meters.loudness, &meters.truePeak,
                                   pointers.data(), 2, frames);
        EXPECT_EQ(meters.loudness.integrated(), direct.loudness.integrated());
        EXPECT_EQ(meters.loudness.loudnessRange(), direct.loudness.loudnessRange());
        EXPECT_EQ(meters.truePeak.truePeak(), direct.truePeak.truePeak());
        EXPECT_EQ(meters.truePeak.peakPosition(1), direct.truePeak.peakPosition(1));
        EXPECT_EQ(meters.truePeak.position(), frames);
        EXPECT_EQ(tasks.count(), c.taskSet ? 2 : 0);
    }
}

TEST_F(MeasurementTest, EitherMeterAloneAndPieceBoundaries)
{
    const auto programme = Programme(1, 5 * 4096 + 1);
    const double* channel = programme[0].data();
    for (int64_t count : {int64_t(5 * 4096), int64_t(5 * 4096 + 1)}) {
        SCOPED_TRACE(count);
        TMeters meters(1, 4096);
        MeasureLoudnessAndTruePeak(TExecutorRef {pool, kNormalTaskPriority}, nullptr, nullptr, &meters.truePeak,
                                   &channel, 1, count);
        EXPECT_EQ(meters.truePeak.position(), count);
        MeasureLoudnessAndTruePeak(TExecutorRef {}, nullptr, &meters.loudness, nullptr, &channel, 1, count);
        EXPECT_NE(meters.loudness.momentary(), -144.0f);
    }
    // Nothing to measure with.
    MeasureLoudnessAndTruePeak(TExecutorRef {}, nullptr, nullptr, nullptr, &channel, 1, 10);
}

TEST(ShiftedChannels, MoreThanSixtyFourChannelsLiveOnTheHeap)
{
    std::vector<float> samples(100, 0.0f);
    std::vector<float*> channels(70, samples.data());
    TShiftedChannels<float> many(70), few(64);
    EXPECT_TRUE(many.onHeap());
    EXPECT_FALSE(few.onHeap());
    float** shifted = many.at(channels.data(), 5);
    EXPECT_EQ(shifted[69], samples.data() + 5);
    EXPECT_EQ(few.at(channels.data(), 7)[63], samples.data() + 7);
}

TEST(FloatChannelView, ConvertsOnceOnFirstAccessAndNeverWithoutASource)
{
    std::vector<double> left = {0.5, -0.25, 1.0}, right = {0.0, 2.0, -1.0};
    const double* channels[2] = {left.data(), right.data()};
    TFloatChannelView view;
    view.initialise(nullptr, channels, 2, 3);
    float** first = view.floatChannels();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0][1], -0.25f);
    EXPECT_EQ(first[1][1], 2.0f);
    left[1] = 9.0; // a second access does not convert again
    EXPECT_EQ(view.floatChannels()[0][1], -0.25f);

    TFloatChannelView empty;
    empty.initialise(nullptr, nullptr, 2, 3);
    EXPECT_EQ(empty.floatChannels(), nullptr);
    EXPECT_EQ(empty.floatChannels(), nullptr);
}

// Doubles every sample, with no delay (a block of one sample is returned
// one sample later; the adapter sees that lag).
class TDoubler : public BlockAlgorithm
{
public:
    TDoubler()
        : BlockAlgorithm(48000.0f, 1)
    {
    }
    void processBlock(float** input, float** output, int32_t length) override
    {
        for (int c = 0; c < channelCount(); ++c)
            for (int i = 0; i < length; ++i)
                output[c][i] = 2.0f * input[c][i];
    }
};

TEST(FloatProcessorAdapter, ChangesOnlyTheGivenRange)
{
    TDoubler doubler;
    ASSERT_EQ(doubler.setChannels(2, 2), 0);
    ASSERT_FALSE(doubler.activate());
    TFloatProcessorAdapter adapter(&doubler, 2);
    std::vector<double> left = {1, 2, 3, 4, 5, 6, 7, 8}, right = {-1, -2, -3, -4, -5, -6, -7, -8};
    double* channels[2] = {left.data(), right.data()};
    adapter.processRange(channels, 3, 4);
    EXPECT_EQ(left, (std::vector<double> {1, 2, 3, 0, 8, 10, 12, 8}));
    EXPECT_EQ(right, (std::vector<double> {-1, -2, -3, 0, -8, -10, -12, -8}));
}

TEST(SpectralProcessorHolder, SetsUpItsProcessorForTheChannels)
{
    TSpectralProcessorHolder holder(3, 44100.0);
    EXPECT_EQ(holder.processor().channelCount(), 3);
    EXPECT_TRUE(holder.processor().isActive());
    EXPECT_EQ(holder.processor().sampleRate(), 44100.0f);
    EXPECT_EQ(holder.channelValues()[2], 0.0);
}

} // namespace
