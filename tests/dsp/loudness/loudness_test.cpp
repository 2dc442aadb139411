#include "dsp/loudness/loudness.h"

#include "tests/dsp/test_signals.h"
#include "tests/support/real_time_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <complex>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using DspTest::SineSequence;
using DspTest::TChannels;
using DspTest::TSegment;
using Halvorn::DSP::Loudness;

constexpr uint64_t kStereo = 0x3;      // left, right
constexpr uint64_t kFiveZero = 0x37;   // left, right, centre, left and right surround
constexpr uint64_t kFiveOne = 0x3F;    // the same with LFE
constexpr double kRate = 48000.0;
constexpr int kBlock = 4096;

struct TReading
{
    float integrated;
    float range;
    float maxMomentary;
    float maxShortTerm;
};

// Feeds every channel through a fresh meter as the normalisers use it.
TReading Measure(const std::vector<std::vector<float>>& channels, uint64_t arrangement, double rate = kRate,
                 int rangeMode = 1, int block = kBlock)
{
    Loudness meter(rangeMode, rate, block);
    EXPECT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(int(channels.size()), int(channels.size()), 0, arrangement);
    const int64_t frames = int64_t(channels[0].size());
    std::vector<float*> pointers(channels.size());
    for (int64_t at = 0; at < frames; at += block) {
        for (std::size_t c = 0; c < channels.size(); ++c)
            pointers[c] = const_cast<float*>(channels[c].data()) + at;
        meter.process(pointers.data(), int32_t(std::min<int64_t>(block, frames - at)));
    }
    TReading reading {meter.integrated(), meter.loudnessRange(), meter.maxMomentary(), meter.maxShortTerm()};
    EXPECT_FALSE(meter.deactivate());
    return reading;
}

TReading MeasureStereo(const std::vector<TSegment>& segments, double rate = kRate)
{
    const std::vector<float> samples = SineSequence(segments, rate);
    return Measure({samples, samples}, kStereo, rate);
}

// The stereo 1 kHz sine sequences of the EBU loudness test set and the
// integrated loudness they are published with (tolerance 0.1 LU).
TEST(Loudness, IntegratedLoudnessOfTheEbuTestSequences)
{
    struct TCase
    {
        const char* name;
        std::vector<TSegment> segments;
        float expected;
    };
    const TCase cases[] = {
        {"20 s at -23 dBFS", {{20.0, -23.0}}, -23.0f},
        {"20 s at -33 dBFS", {{20.0, -33.0}}, -33.0f},
        {"-36, -23, -36 dBFS for 10, 60, 10 s", {{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}, -23.0f},
        {"-72, -36, -23, -36, -72 dBFS for 10, 10, 60, 10, 10 s",
         {{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}},
         -23.0f},
        {"-26, -20, -26 dBFS for 20, 20.1, 20 s", {{20.0, -26.0}, {20.1, -20.0}, {20.0, -26.0}}, -23.0f},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MeasureStereo(c.segments).integrated, c.expected, 0.1f);
    }
}

TEST(Loudness, FiveChannelsAreWeightedWithTheSurroundsRaised)
{
    // L and R at -28 dBFS, C at -24 dBFS, Ls and Rs at -30 dBFS: -23 LUFS.
    const std::vector<float> front = SineSequence({{20.0, -28.0}}, kRate);
    const std::vector<float> centre = SineSequence({{20.0, -24.0}}, kRate);
    const std::vector<float> surround = SineSequence({{20.0, -30.0}}, kRate);
    EXPECT_NEAR(Measure({front, front, centre, surround, surround}, kFiveZero).integrated, -23.0f, 0.1f);
    // The LFE channel does not count, however loud.
    const std::vector<float> lfe = SineSequence({{20.0, -6.0}}, kRate, 50.0);
    EXPECT_NEAR(Measure({front, front, centre, lfe, surround, surround}, kFiveOne).integrated, -23.0f, 0.1f);
}

TEST(Loudness, ChannelWeightsFollowTheArrangement)
{
    struct TCase
    {
        const char* name;
        int channels;
        uint64_t arrangement;
        std::vector<float> weights;
    };
    const TCase cases[] = {
        {"stereo", 2, kStereo, {1.0f, 1.0f}},
        {"5.1", 6, kFiveOne, {1.0f, 1.0f, 1.0f, 0.0f, 1.41f, 1.41f}},
        {"5.0", 5, kFiveZero, {1.0f, 1.0f, 1.0f, 1.41f, 1.41f}},
        {"second LFE", 3, 0x3 | (uint64_t(1) << 18), {1.0f, 1.0f, 0.0f}},
        {"six plain channels after 5.1", 6, (0x3F & ~uint64_t(0x38)) | 0x1C0, {1, 1, 1, 1, 1, 1}},
    };
    Loudness meter(1, kRate, kBlock);
    ASSERT_FALSE(meter.activate());
    meter.reset();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(meter.setupArrangement(c.channels, c.channels, 0, c.arrangement), 0);
        ASSERT_EQ(meter.channelCount(), c.channels);
        EXPECT_EQ(std::vector<float>(meter.channelWeights(), meter.channelWeights() + c.channels), c.weights);
    }
}

// The EBU range test set: stereo 1 kHz sines, 20 s per level; published
// range within 1 LU.
TEST(Loudness, LoudnessRangeOfTheEbuTestSequences)
{
    struct TCase
    {
        const char* name;
        std::vector<TSegment> segments;
        float expected;
    };
    const TCase cases[] = {
        {"-20 then -30 dBFS", {{20.0, -20.0}, {20.0, -30.0}}, 10.0f},
        {"-20 then -15 dBFS", {{20.0, -20.0}, {20.0, -15.0}}, 5.0f},
        {"-40 then -20 dBFS", {{20.0, -40.0}, {20.0, -20.0}}, 20.0f},
        {"-50, -35, -20, -35, -50 dBFS", {{20.0, -50.0}, {20.0, -35.0}, {20.0, -20.0}, {20.0, -35.0}, {20.0, -50.0}}, 15.0f},
        // A quiet programme, whose relative gate falls below the absolute one.
        {"-55 then -65 dBFS", {{20.0, -55.0}, {20.0, -65.0}}, 10.0f},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(MeasureStereo(c.segments).range, c.expected, 1.0f);
    }
}

TEST(Loudness, AQuietProgrammeIsMeasuredNotLeftAtTheFloor)
{
    const TReading quiet = MeasureStereo({{10.0, -65.0}});
    EXPECT_NEAR(quiet.integrated, -65.0f, 0.1f);
    // Below the absolute gate nothing counts.
    EXPECT_EQ(MeasureStereo({{10.0, -75.0}}).integrated, -144.0f);
}

// Short-term: 5 x (1.34 s at -20, 1.66 s at -30 dBFS); momentary:
// 20 x (0.18 s at -20, 0.22 s at -30 dBFS). Every full window holds one
// period, so the maxima and minima read -23 LUFS (tolerance 0.1 LU).
TEST(Loudness, ShortTermAndMomentaryOfPeriodicSequencesStayAtTheirMean)
{
    struct TCase
    {
        const char* name;
        double loud;
        double quiet;
        int periods;
        int rangeMode;
        bool shortTerm;
    };
    const TCase cases[] = {
        {"short-term, 1 s steps", 1.34, 1.66, 5, 1, true},
        {"short-term, 0.1 s steps", 1.34, 1.66, 5, 0, true},
        {"momentary", 0.18, 0.22, 20, 1, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TSegment> segments;
        for (int i = 0; i < c.periods; ++i) {
            segments.push_back({c.loud, -20.0});
            segments.push_back({c.quiet, -30.0});
        }
        const std::vector<float> samples = SineSequence(segments, kRate);
        Loudness meter(c.rangeMode, kRate, 4800);
        ASSERT_FALSE(meter.activate());
        meter.reset();
        meter.setupArrangement(2, 2, 0, kStereo);
        TChannels channels(2, samples);
        for (int64_t at = 0; at + 4800 <= channels.frames(); at += 4800) {
            float* pointers[2] = {channels.pointers[0] + at, channels.pointers[1] + at};
            meter.process(pointers, 4800);
        }
        if (c.shortTerm) {
            EXPECT_NEAR(meter.maxShortTerm(), -23.0f, 0.1f);
            EXPECT_NEAR(meter.minShortTerm(), -23.0f, 0.1f);
        } else {
            EXPECT_NEAR(meter.maxMomentary(), -23.0f, 0.1f);
            EXPECT_NEAR(meter.minMomentary(), -23.0f, 0.1f);
        }
    }
}

TEST(Loudness, NothingIsReportedBeforeTheFirstFullWindow)
{
    Loudness meter(1, kRate, 4800);
    ASSERT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(2, 2, 0, kStereo);
    TChannels channels(2, SineSequence({{1.0, -20.0}}, kRate));
    // Three hops of 100 ms: no momentary window is full yet.
    for (int hop = 0; hop < 3; ++hop) {
        float* pointers[2] = {channels.pointers[0] + hop * 4800, channels.pointers[1] + hop * 4800};
        meter.process(pointers, 4800);
        EXPECT_EQ(meter.momentary(), -144.0f) << hop;
        EXPECT_EQ(meter.shortTerm(), -144.0f);
        EXPECT_EQ(meter.minMomentary(), 48.0f);
        EXPECT_EQ(meter.minShortTerm(), 48.0f);
        EXPECT_EQ(meter.integrated(), -144.0f);
    }
    float* pointers[2] = {channels.pointers[0] + 3 * 4800, channels.pointers[1] + 3 * 4800};
    meter.process(pointers, 4800);
    EXPECT_NEAR(meter.momentary(), -20.0f, 0.1f);
    EXPECT_EQ(meter.shortTerm(), -144.0f);
}

TEST(Loudness, AFullScaleSineOnOneChannelReadsMinusThreeLufs)
{
    std::vector<float> sine = SineSequence({{1.0, 0.0}}, kRate, 997.0);
    std::vector<float> silence(sine.size(), 0.0f);
    Loudness meter(1, kRate, kBlock);
    ASSERT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(2, 2, 0, kStereo);
    float* pointers[2] = {sine.data(), silence.data()};
    meter.process(pointers, int32_t(sine.size())); // longer than a block: measured in pieces
    EXPECT_NEAR(meter.momentary(), -3.01f, 0.05f);
}

TEST(Loudness, SilenceAfterSignalLeavesTheIntegratedLoudness)
{
    // Once the last window holding signal has passed, silent windows fall
    // under the absolute gate: more silence changes nothing.
    const TReading shortSilence = MeasureStereo({{10.0, -23.0}, {1.0, -400.0}});
    const TReading longSilence = MeasureStereo({{10.0, -23.0}, {20.0, -400.0}});
    EXPECT_EQ(longSilence.integrated, shortSilence.integrated);
    EXPECT_NEAR(longSilence.integrated, -23.0f, 0.1f);
}

TEST(Loudness, WindowsAboveFullScaleCountInTheTopBin)
{
    const std::vector<float> loud = SineSequence({{2.0, 0.0}}, kRate);
    Loudness meter(1, kRate, kBlock);
    ASSERT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(5, 5, 0, kFiveZero);
    TChannels channels(5, loud);
    meter.process(channels.pointers.data(), int32_t(channels.frames()));
    EXPECT_EQ(meter.momentary(), 0.0f);
    EXPECT_GT(meter.integrated(), 4.0f);
}

TEST(Loudness, ReportedShortTermAlternatesAroundASteadyLevel)
{
    Loudness meter(1, kRate, 48000);
    ASSERT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(2, 2, 0, kStereo);
    TChannels channels(2, SineSequence({{8.0, -23.0}}, kRate));
    std::vector<float> reports;
    for (int second = 0; second < 8; ++second) {
        float* pointers[2] = {channels.pointers[0] + second * 48000, channels.pointers[1] + second * 48000};
        meter.process(pointers, 48000);
        if (meter.shortTerm() != -144.0f)
            reports.push_back(meter.shortTerm());
    }
    ASSERT_GE(reports.size(), 4u);
    for (std::size_t i = 1; i < reports.size(); ++i)
        EXPECT_NEAR(std::abs(reports[i] - reports[i - 1]), 0.002f, 1e-4f) << i;
}

TEST(Loudness, OffTheTabulatedRateTheFiltersComeFromTheirFormulas)
{
    const auto response = [](double rate, double frequency) {
        double gain = 1.0;
        for (const auto& k : {Halvorn::DSP::KWeightingPreFilter(rate), Halvorn::DSP::KWeightingHighPass(rate)}) {
            const double w = 2.0 * M_PI * frequency / rate;
            const std::complex<double> z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
            gain *= std::abs((k.b0 + k.b1 * z1 + k.b2 * z2) / (1.0 + k.a1 * z1 + k.a2 * z2));
        }
        return 20.0 * std::log10(gain);
    };
    EXPECT_NEAR(response(48000.0, 1000.0), 0.70, 0.02);
    EXPECT_NEAR(response(48000.5, 1000.0), 0.65, 0.03);
    EXPECT_NE(Halvorn::DSP::KWeightingPreFilter(48000.5).b0, Halvorn::DSP::KWeightingPreFilter(48000.0).b0);
    // 44.1 kHz has no table: the formulas still measure the reference level.
    EXPECT_NEAR(MeasureStereo({{20.0, -23.0}}, 44100.0).integrated, -23.0f, 0.1f);
}

TEST(Loudness, ThreadedCollectorsReachTheSameResults)
{
    const std::vector<float> samples = SineSequence({{10.0, -20.0}, {10.0, -30.0}}, kRate);
    Loudness meter(1, kRate, kBlock);
    meter.threaded = true;
    ASSERT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(2, 2, 0, kStereo);
    TChannels channels(2, samples);
    // The workers skip a window that finds them busy: each block waits
    // until both have measured what they were handed, so none is skipped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto settled = [&] {
        while (meter.integratedCollector()->windowPending() || meter.rangeCollector()->windowPending()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return true;
    };
    for (int64_t at = 0; at < channels.frames(); at += kBlock) {
        float* pointers[2] = {channels.pointers[0] + at, channels.pointers[1] + at};
        meter.process(pointers, int32_t(std::min<int64_t>(kBlock, channels.frames() - at)));
        ASSERT_TRUE(settled());
    }
    const TReading plain = Measure({samples, samples}, kStereo);
    EXPECT_NEAR(meter.integratedCollector()->integrated(), plain.integrated, 0.1f);
    EXPECT_NEAR(meter.rangeCollector()->loudnessRange(), plain.range, 1.0f);
    EXPECT_FALSE(meter.deactivate());
}

TEST(Loudness, ProcessesWithoutAllocatingOrLocking)
{
    Loudness meter(1, kRate, kBlock);
    ASSERT_FALSE(meter.activate());
    meter.reset();
    meter.setupArrangement(2, 2, 0, kStereo);
    TChannels channels(2, SineSequence({{1.0, -23.0}}, kRate));
    ExpectRealTime([&] { meter.process(channels.pointers.data(), int32_t(channels.frames())); });
}

} // namespace
