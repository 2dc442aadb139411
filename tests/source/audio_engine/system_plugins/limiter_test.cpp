#include "source/audio_engine/system_plugins/limiter.h"

#include "dsp/loudness/true_peak.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t kLimiterTestRate = 44100;

using TLimiterChannels = std::vector<std::vector<double>>;

// A quiet tone with loud bursts on the first channel only (frames 2000 to
// 3999 of every 8000). The bursts swell over 200 frames: an abrupt step
// would ring between samples wherever it is.
double LimiterTestLevel(int32_t frame)
{
    const int32_t at = frame % 8000;
    double swell = 0.0;
    if (at >= 2000 && at < 4000)
        swell = std::min({1.0, (at - 2000) / 200.0, (4000 - at) / 200.0});
    return 0.3 + 1.5 * (0.5 - 0.5 * std::cos(std::numbers::pi * swell));
}

TLimiterChannels LimiterTestSignal(int32_t channels, int32_t frames, double frequency)
{
    TLimiterChannels data(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames)));
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < frames; ++i) {
            const double loud = c == 0 ? LimiterTestLevel(i) : 0.3;
            data[size_t(c)][size_t(i)] =
                loud * std::sin(2.0 * std::numbers::pi * frequency * i / kLimiterTestRate + 0.3 * c);
        }
    return data;
}

// Runs the whole signal through in blocks, then the tail.
TLimiterChannels LimiterTestRun(TLimiter& limiter, const TLimiterChannels& input, int32_t block, bool inPlace)
{
    const int32_t channels = int32_t(input.size());
    const int32_t frames = int32_t(input[0].size());
    TLimiterChannels work = input;
    TLimiterChannels output(static_cast<size_t>(channels));
    std::vector<double> scratch(static_cast<size_t>(channels) * static_cast<size_t>(std::max(block, limiter.latency())));
    std::vector<const double*> in(static_cast<size_t>(channels));
    std::vector<double*> out(static_cast<size_t>(channels));
    for (int32_t at = 0; at < frames; at += block) {
        const int32_t n = std::min(block, frames - at);
        for (int32_t c = 0; c < channels; ++c) {
            in[size_t(c)] = work[size_t(c)].data() + at;
            out[size_t(c)] = inPlace ? work[size_t(c)].data() + at : scratch.data() + size_t(c) * size_t(block);
        }
        const int32_t written = limiter.process(in.data(), out.data(), n);
        EXPECT_LE(written, n);
        for (int32_t c = 0; c < channels; ++c)
            output[size_t(c)].insert(output[size_t(c)].end(), out[size_t(c)], out[size_t(c)] + written);
    }
    for (int32_t c = 0; c < channels; ++c)
        out[size_t(c)] = scratch.data() + size_t(c) * size_t(limiter.latency());
    const int32_t tail = limiter.flush(out.data());
    EXPECT_EQ(tail, limiter.latency());
    for (int32_t c = 0; c < channels; ++c)
        output[size_t(c)].insert(output[size_t(c)].end(), out[size_t(c)], out[size_t(c)] + tail);
    return output;
}

double LimiterTestPeak(const std::vector<double>& samples)
{
    double peak = 0.0;
    for (double sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

float LimiterTestTruePeak(const TLimiterChannels& channels)
{
    Halvorn::DSP::TruePeak meter(kLimiterTestRate, 4096, 4.0f);
    (void)meter.activate();
    meter.reset();
    (void)meter.setupChannels(int32_t(channels.size()), int32_t(channels.size()), 0);
    std::vector<const double*> pointers;
    for (const auto& channel : channels)
        pointers.push_back(channel.data());
    meter.process(TExecutorRef {}, pointers.data(), int32_t(channels[0].size()));
    const float peak = meter.truePeak();
    (void)meter.deactivate();
    return peak;
}

} // namespace

TEST(Limiter, OutputIsTheDelayedInputWhileUnderTheCeiling)
{
    TLimiter limiter;
    limiter.initialise(1.0, 0.9, 0, false, false);
    limiter.prepare(kLimiterTestRate, 2);
    const TLimiterChannels quiet = LimiterTestSignal(2, 3000, 440.0); // bursts start at frame 2000
    TLimiterChannels input = quiet;
    for (auto& channel : input)
        channel.resize(1500);
    const TLimiterChannels output = LimiterTestRun(limiter, input, 512, false);
    // The first latency() frames come out of the flush.
    ASSERT_EQ(output[0].size(), input[0].size());
    for (int32_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < input[0].size(); ++i)
            ASSERT_EQ(output[size_t(c)][i], input[size_t(c)][i]) << i;
}

TEST(Limiter, PeaksStayUnderTheCeilingForEveryMode)
{
    struct TCase
    {
        const char* name;
        bool link;
        bool truePeak;
        bool inPlace;
        int32_t softness;
        int32_t block;
    };
    const TCase cases[] = {
        {"unlinked", false, false, false, 0, 4096},
        {"linked", true, false, false, 0, 4096},
        {"in place, odd blocks", false, false, true, 0, 37},
        {"hard", false, false, false, -5, 4096},
        {"soft", true, false, false, 5, 1000},
        {"true peak", false, true, false, 0, 4096},
    };
    const double ceiling = 0.7;
    const TLimiterChannels input = LimiterTestSignal(2, 20000, 997.0);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TLimiter limiter;
        limiter.initialise(1.0, ceiling, c.softness, c.link, c.truePeak);
        limiter.prepare(kLimiterTestRate, 2);
        const TLimiterChannels output = LimiterTestRun(limiter, input, c.block, c.inPlace);
        ASSERT_EQ(output[0].size(), input[0].size());
        for (const auto& channel : output)
            EXPECT_LE(LimiterTestPeak(channel), ceiling * (1.0 + 1e-12));
        // The bursts are limited, not silenced.
        EXPECT_GT(LimiterTestPeak(output[0]), ceiling * 0.95);
    }
}

TEST(Limiter, TruePeakModeKeepsInterSamplePeaksNearTheCeiling)
{
    const double ceiling = 0.7;
    const TLimiterChannels input = LimiterTestSignal(1, 20000, 5000.0);
    TLimiter samplePeaks;
    samplePeaks.initialise(1.0, ceiling, 0, false, false);
    samplePeaks.prepare(kLimiterTestRate, 1);
    TLimiter truePeaks;
    truePeaks.initialise(1.0, ceiling, 0, false, true);
    truePeaks.prepare(kLimiterTestRate, 1);
    EXPECT_EQ(truePeaks.latency(), samplePeaks.latency() + 1);
    const float sampleMode = LimiterTestTruePeak(LimiterTestRun(samplePeaks, input, 4096, false));
    const float trueMode = LimiterTestTruePeak(LimiterTestRun(truePeaks, input, 4096, false));
    EXPECT_LT(trueMode, sampleMode) << sampleMode << " " << trueMode;
    EXPECT_LE(trueMode, ceiling * 1.02);
}

TEST(Limiter, ChannelLinkDecidesWhetherTheQuietChannelIsReducedToo)
{
    const TLimiterChannels input = LimiterTestSignal(2, 8000, 440.0);
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "linked" : "unlinked");
        TLimiter limiter;
        limiter.initialise(1.0, 0.9, 0, link, false);
        limiter.prepare(kLimiterTestRate, 2);
        const TLimiterChannels output = LimiterTestRun(limiter, input, 4096, false);
        double smallestRatio = 1.0;
        for (size_t i = 0; i < input[1].size(); ++i)
            if (std::abs(input[1][i]) > 0.1)
                smallestRatio = std::min(smallestRatio, output[1][i] / input[1][i]);
        if (link) {
            EXPECT_LT(smallestRatio, 0.6) << "the right channel follows the left channel's reduction";
        } else {
            EXPECT_DOUBLE_EQ(smallestRatio, 1.0) << "the right channel never needs reduction";
        }
    }
}

TEST(Limiter, SoftnessPicksTheReleaseTimeAndIsClamped)
{
    EXPECT_LT(TLimiter::ReleaseMilliseconds(-5), TLimiter::ReleaseMilliseconds(0));
    EXPECT_LT(TLimiter::ReleaseMilliseconds(0), TLimiter::ReleaseMilliseconds(5));
    EXPECT_EQ(TLimiter::ReleaseMilliseconds(-9), TLimiter::ReleaseMilliseconds(-5));
    EXPECT_EQ(TLimiter::ReleaseMilliseconds(12), TLimiter::ReleaseMilliseconds(5));
}

TEST(Limiter, ProcessingAllocatesNothingInEveryMode)
{
    if (!TAllocationCounter::available())
        GTEST_SKIP() << "the allocator is not ours in this build";
    const TLimiterChannels input = LimiterTestSignal(2, 4096, 997.0);
    std::vector<double> outLeft(4096);
    std::vector<double> outRight(4096);
    const double* in[] = {input[0].data(), input[1].data()};
    double* out[] = {outLeft.data(), outRight.data()};
    for (const bool truePeak : {false, true}) {
        for (const bool link : {false, true}) {
            TLimiter limiter;
            limiter.initialise(1.0, 0.5, 0, link, truePeak);
            limiter.prepare(kLimiterTestRate, 2);
            const TAllocationCounter counter;
            for (int32_t block = 0; block < 8; ++block)
                (void)limiter.process(in, out, 512);
            EXPECT_EQ(counter.count(), 0) << "link " << link << ", true peak " << truePeak;
        }
    }
}
