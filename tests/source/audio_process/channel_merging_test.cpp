#include "source/audio_process/channel_merging.h"

#include "source/audio_process/offline_runner.h"
#include "source/wave/wave.h"
#include "source/wave_view/wave_process_hooks.h"
#include "tests/source/audio_process/process_test_documents.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ProcessTestDocuments;

namespace {

// Values of the form k / 1024: sums, differences and halves stay exact.
float ChannelMergingRamp(int64_t frame)
{
    return float(frame % 512) / 1024.0f;
}

} // namespace

TEST(ChannelMerging, SumOrDifferenceScaledOnlyBeyondFullScale)
{
    constexpr int64_t kFrames = 6000; // more than one block of the runner
    const struct
    {
        const char* name;
        std::function<float(int64_t frame, int32_t channel)> sample;
        bool subtract;
        std::function<double(double left, double right)> expected;
    } cases[] = {
        {"both at full scale in phase: halved", [](int64_t f, int32_t) { return f == 10 ? 1.0f : ChannelMergingRamp(f); },
         false, [](double l, double r) { return (l + r) / 2.0; }},
        {"equal channels subtracted: silence",
         [](int64_t f, int32_t) { return ChannelMergingRamp(f); }, true, [](double, double) { return 0.0; }},
        {"a peak of exactly full scale stays",
         [](int64_t f, int32_t c) { return f == 3000 ? 0.5f : ChannelMergingRamp(f) / float(2 + c); }, false,
         [](double l, double r) { return l + r; }},
        {"a quiet range is not raised",
         [](int64_t f, int32_t c) { return ChannelMergingRamp(f) / (c == 0 ? 8.0f : 16.0f); }, false,
         [](double l, double r) { return l + r; }},
        {"the difference beyond full scale: scaled by its peak",
         [](int64_t f, int32_t c) { return c == 0 ? ChannelMergingRamp(f) : -0.75f; }, true,
         [](double l, double r) { return (l - r) / (511.0 / 1024.0 + 0.75); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TRetainPtr<TWave> wave = MakeWave(2, kFrames, c.sample);
        const std::vector<std::vector<double>> before = Samples(*wave);

        const TRetainPtr<TWave> mono = MergeChannelsToDocument(nullptr, wave.get(), 0, kFrames - 1, c.subtract, 1,
                                                               std::nullopt);

        ASSERT_TRUE(mono);
        EXPECT_EQ(mono->audioFormat().channelLayout.channelCount, 1);
        EXPECT_EQ(mono->audioFormat().sampleRate, 44100);
        const std::vector<double> merged = Samples(*mono)[0];
        ASSERT_EQ(merged.size(), size_t(kFrames)) << "the measuring pass writes nothing";
        for (size_t i = 0; i < merged.size(); ++i) {
            ASSERT_NEAR(merged[i], c.expected(before[0][i], before[1][i]), 1e-6) << "frame " << i;
        }
        EXPECT_EQ(Samples(*wave), before) << "the source stays as it was";
    }
}

TEST(ChannelMerging, ProcessorMeasuresThenWrites)
{
    TConvertProcessor processor(TSamplePattern(kFormatFloat32, 2, 44100), true, false, false);
    EXPECT_EQ(processor.outputPattern().channelLayout.channelCount, 1);
    TSampleBuffer<double> input(2, 3);
    const double left[] = {0.5, -1.0, 0.25};
    const double right[] = {0.5, -1.0, 0.0};
    std::copy(std::begin(left), std::end(left), input.channel(0));
    std::copy(std::begin(right), std::end(right), input.channel(1));
    TSampleBuffer<double> output(1, kProcessBlockFrames);
    output.setSize(1, 0);

    EXPECT_EQ(processor.process(MakeProcessBlockView(input), output, kBlock), kNeedInput);
    EXPECT_EQ(output.length(), 0);
    EXPECT_EQ(processor.process({}, output, kEndOfInput), kNextPass);
    EXPECT_DOUBLE_EQ(processor.peak(), 2.0);
    EXPECT_DOUBLE_EQ(processor.gain(), 0.5);

    ASSERT_EQ(processor.process(MakeProcessBlockView(input), output, kBlock), kOutputReady);
    ASSERT_EQ(output.length(), 3);
    EXPECT_EQ(std::vector<double>(output.channel(0), output.channel(0) + 3), (std::vector<double>{0.5, -1.0, 0.125}));
    EXPECT_EQ(processor.process({}, output, kEndOfInput), kFinished);

    // Copying with duplicate: one channel in, the same on both out.
    TConvertProcessor duplicate(TSamplePattern(kFormatFloat32, 1, 44100), false, true, false);
    TSampleBuffer<double> one(1, 2);
    one.channel(0)[0] = 0.25;
    one.channel(0)[1] = -0.5;
    TSampleBuffer<double> two(1, kProcessBlockFrames);
    ASSERT_EQ(duplicate.process(MakeProcessBlockView(one), two, kBlock), kOutputReady);
    ASSERT_EQ(two.channelCount(), 2);
    EXPECT_EQ(two.channel(1)[0], 0.25);
    EXPECT_EQ(two.channel(1)[1], -0.5);
}

TEST(ChannelMerging, RangesAndRefusals)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 1000, RampSample);
    const std::vector<std::vector<double>> before = Samples(*wave);

    const TRetainPtr<TWave> part = MergeChannelsToDocument(nullptr, wave.get(), 100, 199, false, 1, std::nullopt);
    ASSERT_TRUE(part);
    const std::vector<double> merged = Samples(*part)[0];
    ASSERT_EQ(merged.size(), 100u);
    EXPECT_DOUBLE_EQ(merged.front(), before[0][100] + before[1][100]);
    EXPECT_DOUBLE_EQ(merged.back(), before[0][199] + before[1][199]);

    EXPECT_FALSE(MergeChannelsToDocument(nullptr, wave.get(), 200, 199, false, 1, std::nullopt)) << "empty range";
    EXPECT_FALSE(MergeChannelsToDocument(nullptr, nullptr, 0, 9, false, 1, std::nullopt));
    const TRetainPtr<TWave> mono = MakeWave(1, 100, RampSample);
    EXPECT_FALSE(MergeChannelsToDocument(nullptr, mono.get(), 0, 99, false, 1, std::nullopt)) << "not two channels";

    // The window's mono copy goes through the merge; an empty range is the whole file.
    const TWaveProcessHooks saved = WaveProcessHooks();
    InstallChannelMerging();
    ASSERT_TRUE(WaveProcessHooks().channelProcess);
    const TRetainPtr<TWave> whole = WaveProcessHooks().channelProcess(*wave, TAudioRange(), true);
    WaveProcessHooks() = saved;
    ASSERT_TRUE(whole);
    const std::vector<double> difference = Samples(*whole)[0];
    ASSERT_EQ(difference.size(), 1000u);
    EXPECT_DOUBLE_EQ(difference[500], before[0][500] - before[1][500]);
}
