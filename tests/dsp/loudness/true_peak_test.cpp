#include "dsp/loudness/true_peak.h"

#include "foundation/threads/thread_pool.h"
#include "tests/dsp/test_signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using DspTest::SineSequence;
using DspTest::TChannels;
using DspTest::ToDb;
using Halvorn::DSP::TruePeak;

constexpr double kTruePeakRate = 48000.0;

class TruePeakTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        pool = new TThreadPool(nullptr, kNormalThreadPriority, "TruePeakPool");
        pool->setupThreads({3, 0}, BAWaitAllThreadsStarted(true));
    }
    static void TearDownTestSuite()
    {
        delete pool;
        pool = nullptr;
    }
    static TExecutorRef executor() { return TExecutorRef {pool, kNormalTaskPriority}; }

    static std::unique_ptr<TruePeak> MakeMeter(int channels, int block = 4096)
    {
        auto meter = std::make_unique<TruePeak>(kTruePeakRate, block, 4.0f);
        EXPECT_FALSE(meter->activate());
        meter->reset();
        EXPECT_EQ(meter->setupChannels(channels, channels, 0), 0);
        return meter;
    }

    static inline TThreadPool* pool = nullptr;
};

// The inter-sample peak signals of the EBU loudness test set: sines at a
// quarter, a sixth and an eighth of the rate whose phase puts every sample
// off the crest. Published tolerance: +0.2 / -0.4 dB.
TEST_F(TruePeakTest, InterSamplePeaksOfTheEbuTestSignals)
{
    struct TCase
    {
        double divisor;
        double phase;
        double level;
    };
    const TCase cases[] = {
        {4.0, 0.0, -6.0}, {4.0, 45.0, -6.0}, {6.0, 60.0, -6.0}, {8.0, 67.5, -6.0},
        {4.0, 45.0, 3.0}, {4.0, 45.0, 0.0},  {6.0, 60.0, 0.0},  {8.0, 67.5, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fs/" << c.divisor << " at " << c.phase << " deg, " << c.level << " dBTP");
        TChannels channels(2, SineSequence({{2.0, c.level}}, kTruePeakRate, kTruePeakRate / c.divisor, c.phase));
        auto meter = MakeMeter(2);
        // The abrupt onset rings above the steady crest: the maxima start
        // once the interpolator has seen the sine for a while.
        meter->process(executor(), channels.pointers.data(), 480);
        meter->reset();
        float* rest[2] = {channels.pointers[0] + 480, channels.pointers[1] + 480};
        meter->process(executor(), rest, int32_t(channels.frames() - 480));
        const double measured = ToDb(meter->truePeak());
        EXPECT_LE(measured, c.level + 0.2);
        EXPECT_GE(measured, c.level - 0.4);
        EXPECT_EQ(meter->channelPeak(0), meter->channelPeak(1));
    }
}

TEST_F(TruePeakTest, APeakReportsItsInputPosition)
{
    std::vector<float> left(8192, 0.0f), right(8192, 0.0f);
    left[4096 + 100] = 0.5f;
    right[7] = -0.25f;
    float* channels[2] = {left.data(), right.data()};
    auto meter = MakeMeter(2);
    meter->process(executor(), channels, 4096);
    float* second[2] = {left.data() + 4096, right.data() + 4096};
    meter->process(executor(), second, 4096);
    EXPECT_EQ(meter->peakPosition(0), 4196);
    EXPECT_NEAR(meter->channelPeak(0), 0.5f, 1e-5f);
    EXPECT_EQ(meter->peakPosition(1), 7);
    EXPECT_NEAR(meter->truePeak(), 0.5f, 1e-5f);
    EXPECT_EQ(meter->position(), 8192);

    meter->reset();
    EXPECT_EQ(meter->truePeak(), 0.0f);
    EXPECT_EQ(meter->channelPeak(1), 0.0f);
    EXPECT_EQ(meter->peakPosition(0), -1);
    EXPECT_EQ(meter->position(), 0);
}

TEST_F(TruePeakTest, RefusesUnequalCountsAndFactorsItCannotFilter)
{
    auto meter = MakeMeter(2);
    EXPECT_EQ(meter->setupChannels(2, 1, 0), 1);
    EXPECT_EQ(meter->channelCount(), 2);
    EXPECT_EQ(meter->setupChannels(2, 2, 0), 0);

    for (float factor : {0.5f, 26.0f, 2.5f}) {
        SCOPED_TRACE(factor);
        TruePeak refused(kTruePeakRate, 1024, factor);
        EXPECT_TRUE(refused.activate());
        std::vector<float> samples(64, 0.9f);
        float* channel = samples.data();
        refused.process(TExecutorRef {}, &channel, 64);
        EXPECT_EQ(refused.truePeak(), 0.0f);
    }
}

TEST_F(TruePeakTest, ChannelsGiveTheSameResultsOnTheExecutorAndOnTheCaller)
{
    std::vector<std::vector<float>> data;
    for (int c = 0; c < 5; ++c)
        data.push_back(SineSequence({{0.5, -3.0 - c}}, kTruePeakRate, 997.0 + 300.0 * c, 10.0 * c));
    std::vector<float*> pointers;
    for (auto& channel : data)
        pointers.push_back(channel.data());
    const int frames = int(data[0].size());
    auto parallel = MakeMeter(5, 1000);
    auto alone = MakeMeter(5, 1000);
    parallel->process(executor(), pointers.data(), frames); // longer than a block: in pieces
    for (int at = 0; at < frames; at += 700) {
        std::vector<float*> shifted;
        for (float* p : pointers)
            shifted.push_back(p + at);
        alone->process(TExecutorRef {}, shifted.data(), std::min(700, frames - at));
    }
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(parallel->channelPeak(c), alone->channelPeak(c)) << c;
        EXPECT_EQ(parallel->peakPosition(c), alone->peakPosition(c)) << c;
    }
}

TEST_F(TruePeakTest, PerSampleOutputHoldsTheLargestMagnitudeAroundEachSample)
{
    TChannels channels(1, SineSequence({{0.1, -6.0}}, kTruePeakRate, kTruePeakRate / 4.0, 45.0));
    const int frames = int(channels.frames());
    std::vector<float> perSample(static_cast<std::size_t>(frames));
    float* out = perSample.data();
    auto meter = MakeMeter(1);
    meter->process(executor(), channels.pointers.data(), frames, &out);
    float largest = 0.0f;
    for (float value : perSample)
        largest = std::max(largest, value);
    EXPECT_EQ(largest, meter->truePeak());
    EXPECT_NEAR(ToDb(perSample[2000]), -6.0, 0.1);
}

TEST_F(TruePeakTest, DoubleChannelsMeasureAsTheirFloatCopies)
{
    std::vector<double> samples(5000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.8 * std::sin(2.0 * std::numbers::pi * double(i) / 4.0 + std::numbers::pi / 4.0);
    const double* channel = samples.data();
    auto meter = MakeMeter(1);
    meter->process(executor(), &channel, 100);
    meter->reset(); // past the onset
    const double* rest = samples.data() + 100;
    meter->process(executor(), &rest, 4900);
    EXPECT_NEAR(meter->truePeak(), 0.8f, 0.005f);
    EXPECT_EQ(meter->position(), 4900);
}

} // namespace
