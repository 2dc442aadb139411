#include "dsp/framing/sample_collector.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Halvorn::DSP::Ols;
using Halvorn::DSP::Overlap;
using Halvorn::DSP::SampleCollector;

std::vector<float> Ramp(int n, float start = 1.0f)
{
    std::vector<float> values(static_cast<std::size_t>(n));
    std::iota(values.begin(), values.end(), start);
    return values;
}

// Records every full block; its result is the block negated.
class TRecordingCollector : public SampleCollector
{
public:
    TRecordingCollector(int channels, int blockLength)
        : SampleCollector(48000.0f, channels, 1024, blockLength)
    {
    }
    void processBlock(float** block, float** result, int32_t length) override
    {
        blocks.emplace_back(block[0], block[0] + length);
        for (int c = 0; c < channelCount(); ++c)
            for (int i = 0; i < length; ++i)
                result[c][i] = -block[c][i];
    }
    void processBlockInPlace(float** block, int32_t length) override { inPlace.emplace_back(block[0], block[0] + length); }

    std::vector<std::vector<float>> blocks;
    std::vector<std::vector<float>> inPlace;
};

TEST(SampleCollector, OutputLagsByOneBlockWhateverTheCallSizes)
{
    const std::vector<float> input = Ramp(23);
    struct TCase
    {
        const char* name;
        std::vector<int> calls;
    };
    const TCase cases[] = {
        {"one call", {23}},
        {"sample by sample", std::vector<int>(23, 1)},
        {"short then spanning several blocks", {2, 13, 8}},
        {"empty calls between", {0, 5, 0, 18}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingCollector collector(1, 5);
        ASSERT_FALSE(collector.activate());
        std::vector<float> output(input.size(), 99.0f);
        int at = 0;
        for (int n : c.calls) {
            float* in = const_cast<float*>(input.data()) + at;
            float* out = output.data() + at;
            collector.process(&in, &out, n);
            at += n;
        }
        for (int i = 0; i < 23; ++i)
            EXPECT_EQ(output[std::size_t(i)], i < 5 ? 0.0f : -input[std::size_t(i - 5)]) << i;
        ASSERT_EQ(collector.blocks.size(), 4u);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(collector.blocks[std::size_t(b)], Ramp(5, float(1 + 5 * b)));
        EXPECT_EQ(collector.fillPosition(), 3);
        EXPECT_EQ(collector.getLatency(), 5);
    }
}

TEST(SampleCollector, AShortCallGivesThePreviousBlockOnlyAndProcessesNothing)
{
    TRecordingCollector collector(2, 4);
    ASSERT_FALSE(collector.activate());
    std::vector<float> left = Ramp(6), right = Ramp(6, 100.0f);
    std::vector<float> outLeft(6), outRight(6);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    collector.process(in, out, 4); // one full block
    float* in2[2] = {left.data() + 4, right.data() + 4};
    float* out2[2] = {outLeft.data() + 4, outRight.data() + 4};
    collector.process(in2, out2, 2);
    EXPECT_EQ(collector.blocks.size(), 1u);
    EXPECT_EQ(outLeft[4], -1.0f);
    EXPECT_EQ(outLeft[5], -2.0f);
    EXPECT_EQ(outRight[5], -101.0f);
}

TEST(SampleCollector, RefusesUnequalChannelCountsAndCollectsNothingBeforeActivation)
{
    TRecordingCollector collector(2, 4);
    EXPECT_EQ(collector.setChannelCount(2, 1), 1);
    EXPECT_EQ(collector.channelCount(), 2);
    EXPECT_EQ(collector.setChannelCount(3, 3), 0);
    EXPECT_EQ(collector.channelCount(), 3);

    std::vector<float> a = Ramp(8), b = Ramp(8), c = Ramp(8);
    float* data[3] = {a.data(), b.data(), c.data()};
    collector.processInPlace(data, 8);
    EXPECT_TRUE(collector.inPlace.empty());
    ASSERT_FALSE(collector.activate());
    collector.processInPlace(data, 8);
    EXPECT_EQ(collector.inPlace.size(), 2u);
    EXPECT_EQ(a, Ramp(8)); // in place without output: the data stay
}

TEST(SampleCollector, ANonZeroModePassesNothingOnAndResetIfNeededClearsTheDirtyFlag)
{
    TRecordingCollector collector(1, 4);
    ASSERT_FALSE(collector.activate());
    collector.setMode(1);
    EXPECT_EQ(collector.getLatency(), 0);
    std::vector<float> in = Ramp(8), out(8, 7.0f);
    float* pin = in.data();
    float* pout = out.data();
    collector.process(&pin, &pout, 8);
    EXPECT_TRUE(collector.blocks.empty());
    EXPECT_EQ(out, std::vector<float>(8, 7.0f));
    EXPECT_TRUE(collector.isDirty());
    collector.resetIfNeeded();
    EXPECT_FALSE(collector.isDirty());
}

// Keeps every window it is given and leaves it unchanged.
template <class Base>
class TWindowRecorder : public Base
{
public:
    TWindowRecorder(int window, int overlap)
        : Base(48000.0f, 1, 1024, window, overlap)
    {
    }
    void processWindow(float** window, int32_t length) override { windows.emplace_back(window[0], window[0] + length); }

    std::vector<std::vector<float>> windows;
};

TEST(Ols, WindowsAreHistoryThenHopAndTheOutputIsTheirTail)
{
    TWindowRecorder<Ols> ols(6, 2); // hop 4
    ASSERT_FALSE(ols.activate());
    std::vector<float> in = Ramp(12), out(12);
    float* pin = in.data();
    float* pout = out.data();
    ols.process(&pin, &pout, 12);
    ASSERT_EQ(ols.windows.size(), 3u);
    EXPECT_EQ(ols.windows[0], (std::vector<float> {0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(ols.windows[1], (std::vector<float> {3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ols.windows[2], (std::vector<float> {7, 8, 9, 10, 11, 12}));
    // An unchanged window gives the input one hop later.
    EXPECT_EQ(out, (std::vector<float> {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));

    ols.setBypass(1);
    ols.windows.clear();
    ols.process(&pin, &pout, 4);
    EXPECT_TRUE(ols.windows.empty());
    EXPECT_EQ(out[0], 9.0f); // bypassed blocks pass through with the same lag
}

TEST(Overlap, WarmUpGrowsTheWindowUntilTheOverlapIsFilled)
{
    struct TCase
    {
        const char* name;
        int window;
        int overlap;
        std::vector<int> lengths;
    };
    const TCase cases[] = {
        {"overlap three hops", 8, 6, {2, 4, 6, 8, 8, 8}},
        {"overlap one hop", 4, 2, {2, 4, 4, 4, 4, 4}},
        {"no overlap", 2, 0, {2, 2, 2, 2, 2, 2}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWindowRecorder<Overlap> overlap(c.window, c.overlap);
        ASSERT_FALSE(overlap.activate());
        overlap.reset();
        const int hop = c.window - c.overlap;
        std::vector<float> in = Ramp(6 * hop);
        float* pin = in.data();
        overlap.processInPlace(&pin, 6 * hop);
        ASSERT_EQ(overlap.windows.size(), c.lengths.size());
        for (std::size_t w = 0; w < c.lengths.size(); ++w) {
            ASSERT_EQ(int(overlap.windows[w].size()), c.lengths[w]) << w;
            // Every window ends with the newest sample and holds the ones before it.
            const float newest = float((int(w) + 1) * hop);
            EXPECT_EQ(overlap.windows[w].back(), newest);
            EXPECT_EQ(overlap.windows[w].front(), newest - float(c.lengths[w]) + 1.0f);
        }
        EXPECT_EQ(overlap.getLatency(), c.window);
    }
}

TEST(Overlap, WithHopEqualToOverlapTheHistoryIsThePreviousBlock)
{
    TWindowRecorder<Overlap> overlap(6, 3);
    ASSERT_FALSE(overlap.activate());
    overlap.reset();
    overlap.skipWarmUp();
    std::vector<float> in = Ramp(9);
    float* pin = in.data();
    overlap.processInPlace(&pin, 9);
    ASSERT_EQ(overlap.windows.size(), 3u);
    EXPECT_EQ(overlap.windows[0], (std::vector<float> {0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(overlap.windows[1], (std::vector<float> {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(overlap.windows[2], (std::vector<float> {4, 5, 6, 7, 8, 9}));
}

} // namespace
