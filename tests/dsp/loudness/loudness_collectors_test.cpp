#include "dsp/loudness/loudness_collectors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Halvorn::DSP::CollectorIntegrated;
using Halvorn::DSP::CollectorLoudnessRange;

// Squared samples of a steady programme at a loudness: each sample carries
// the mean square that reads that loudness.
std::vector<float> SteadyEnergy(float lufs, int frames)
{
    return std::vector<float>(static_cast<std::size_t>(frames), std::pow(10.0f, (lufs + 0.691f) / 10.0f));
}

TEST(CollectorIntegrated, SteadyProgrammeReadsItsLevelAfterFourHops)
{
    // 400 ms windows of 100 ms hops at 1 kHz: 100-sample hops.
    CollectorIntegrated collector(1000.0, 100, 1, 400, 300, false);
    ASSERT_FALSE(collector.activate());
    collector.reset();
    EXPECT_EQ(collector.ringLength(), 4);
    std::vector<std::pair<float, float>> reports;
    collector.setResultCallback([&reports](float momentary, float integrated) { reports.emplace_back(momentary, integrated); });
    std::vector<float> energy = SteadyEnergy(-23.0f, 100);
    float* channel = energy.data();
    for (int hop = 0; hop < 100; ++hop)
        collector.processInPlace(&channel, 100);
    ASSERT_EQ(reports.size(), 100u);
    for (int hop = 0; hop < 3; ++hop)
        EXPECT_EQ(reports[std::size_t(hop)].first, -144.0f) << hop;
    EXPECT_NEAR(reports[3].first, -23.0f, 1e-3f);
    EXPECT_NEAR(collector.integrated(), -23.0f, 0.05f);
    EXPECT_EQ(collector.gatedCount(), 97);
}

TEST(CollectorIntegrated, WindowsAtOrBelowTheAbsoluteGateNeverCount)
{
    for (float level : {-70.0f, -80.0f}) {
        SCOPED_TRACE(level);
        CollectorIntegrated collector(1000.0, 100, 1, 400, 300, false);
        ASSERT_FALSE(collector.activate());
        collector.reset();
        std::vector<float> energy = SteadyEnergy(level - 0.01f, 100);
        float* channel = energy.data();
        for (int hop = 0; hop < 20; ++hop)
            collector.processInPlace(&channel, 100);
        EXPECT_EQ(collector.integrated(), -144.0f);
        EXPECT_EQ(collector.gatedCount(), 0);
    }
}

// A worker woken twice for one hand-over (two windows came before it ran)
// measures the window once: the other wake finds nothing new.
TEST(CollectorIntegrated, AWorkerMeasuresEachHandedWindowOnce)
{
    CollectorIntegrated collector(1000.0, 100, 1, 400, 300, true);
    ASSERT_FALSE(collector.activate());
    collector.reset();
    std::vector<float> energy = SteadyEnergy(-23.0f, 100);
    float* channel = energy.data();
    const auto settle = [&collector] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (collector.windowPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return !collector.windowPending();
    };
    for (int hop = 0; hop < 8; ++hop) {
        collector.processInPlace(&channel, 100);
        ASSERT_TRUE(settle());
    }
    EXPECT_EQ(collector.gatedCount(), 5);
    collector.workerEvaluate();
    EXPECT_EQ(collector.gatedCount(), 5);
    EXPECT_FALSE(collector.deactivate());
}

TEST(CollectorLoudnessRange, SteadyProgrammeHasNoRangeAndItsHistoriesFill)
{
    CollectorLoudnessRange collector(1000.0, 1000, 2, 3000, 2000, false);
    ASSERT_FALSE(collector.activate());
    collector.reset();
    std::vector<float> shortTerm(8), high(8), low(8);
    collector.setHistory(shortTerm.data(), high.data(), low.data(), 8);
    std::vector<float> left = SteadyEnergy(-26.0f, 1000), right = SteadyEnergy(-26.0f, 1000);
    float* channels[2] = {left.data(), right.data()};
    for (int second = 0; second < 12; ++second)
        collector.processInPlace(channels, 1000);
    EXPECT_NEAR(collector.loudnessRange(), 0.0f, 0.01f);
    // Two channels of -26 LUFS each make 3.01 LU more.
    const float both = -26.0f + 10.0f * std::log10(2.0f);
    EXPECT_NEAR(std::abs(collector.reportedShortTerm() - both), 0.001f, 1e-3f);
    EXPECT_EQ(collector.shortTermHistoryCount(), 8);
    EXPECT_EQ(shortTerm[0], -144.0f); // the first two reports precede the first full window
    EXPECT_NEAR(shortTerm[2], both, 1e-3f);
    EXPECT_EQ(collector.percentileHistoryCount(), 8);
    EXPECT_NEAR(high[7] - low[7], 0.0f, 0.01f);

    collector.reset();
    EXPECT_EQ(collector.reportedShortTerm(), -144.0f);
    EXPECT_EQ(collector.loudnessRange(), 0.0f);
    EXPECT_EQ(collector.gatedCount(), 0);
}

TEST(CollectorLoudnessRange, WeightsScaleTheirChannels)
{
    CollectorLoudnessRange collector(1000.0, 1000, 2, 3000, 2000, false);
    ASSERT_FALSE(collector.activate());
    collector.reset();
    const float weights[2] = {1.0f, 0.0f};
    collector.setWeights(weights, 2);
    const float tooMany[3] = {0.0f, 0.0f, 0.0f};
    collector.setWeights(tooMany, 3); // ignored: more weights than channels
    std::vector<float> left = SteadyEnergy(-20.0f, 1000), right = SteadyEnergy(-10.0f, 1000);
    float* channels[2] = {left.data(), right.data()};
    for (int second = 0; second < 4; ++second)
        collector.processInPlace(channels, 1000);
    EXPECT_NEAR(std::abs(collector.reportedShortTerm() + 20.0f), 0.001f, 0.01f);
}

} // namespace
