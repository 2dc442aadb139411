#include "source/audio_process/pitch_detection.h"

#include "source/audio_process/range_read_write.h"
#include "source/wave/wave.h"
#include "source/wave_view/sample_attributes_tool_window.h"

#include "foundation/files/memory_file.h"
#include "tests/source/audio_process/process_test_documents.h"
#include "tests/support/modal_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

struct TPitchTestPartial
{
    double hz;
    double amplitude;
};

// frames of a sum of sines, each from phase 0.
std::vector<double> PitchTestSignal(int32_t sampleRate, int64_t frames, const std::vector<TPitchTestPartial>& partials)
{
    std::vector<double> samples(size_t(frames), 0.0);
    for (const TPitchTestPartial& partial : partials) {
        for (int64_t n = 0; n < frames; ++n)
            samples[size_t(n)] += partial.amplitude * std::sin(2.0 * M_PI * partial.hz * double(n) / sampleRate);
    }
    return samples;
}

// An in-memory 32-bit float audio file of the channels (all of one length).
TRetainPtr<TWave> PitchTestWave(int32_t sampleRate, const std::vector<std::vector<double>>& channels)
{
    return ProcessTestDocuments::MakeWave(
        int32_t(channels.size()), int64_t(channels.front().size()),
        [&channels](int64_t frame, int32_t channel) { return float(channels[size_t(channel)][size_t(frame)]); },
        sampleRate);
}

} // namespace

TEST(PitchDetection, WindowIsPeriodicBlackmanNuttall)
{
    constexpr int64_t kPoints = 8;
    std::vector<double> values(kPoints, 1.0);
    ApplyBlackmanNuttallWindow(values.data(), kPoints);
    // Periodic: the first point is the window's foot, the middle one its top (1).
    EXPECT_NEAR(values[0], 0.0003628, 1e-7);
    EXPECT_NEAR(values[4], 1.0, 1e-12);
    // Symmetric about the middle, the foot not repeated at the end.
    for (int64_t n = 1; n < kPoints; ++n)
        EXPECT_NEAR(values[size_t(n)], values[size_t(kPoints - n)], 1e-12) << n;

    std::unique_ptr<double[]> zeroed = AllocateDoubleArray(1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(zeroed[size_t(i)], 0.0);
    EXPECT_THROW(AllocateDoubleArray(-1), std::bad_alloc);
}

TEST(PitchDetection, TonesReadAtTheirFundamental)
{
    const struct
    {
        const char* name;
        int32_t rate;
        int64_t frames;
        std::vector<TPitchTestPartial> partials;
        double expected;
        double tolerance;
    } cases[] = {
        // 65536 points, bins of 0.6729 Hz: bin 654.
        {"pure 440 Hz", 44100, 44100, {{440.0, 1.0}}, 440.08, 0.005},
        // The louder second harmonic does not win over the fundamental.
        {"louder second harmonic", 44100, 44100, {{220.0, 0.3}, {440.0, 1.0}, {660.0, 0.5}}, 220.04, 0.005},
        {"harmonic series", 48000, 48000, {{110.0, 1.0}, {220.0, 0.5}, {330.0, 0.33}, {440.0, 0.25}}, 110.0, 0.4},
        {"low end", 44100, 44100, {{41.2, 1.0}}, 41.2, 0.7},
        {"high end", 44100, 44100, {{8000.0, 0.5}}, 8000.0, 0.7},
        {"96 kHz", 96000, 96000, {{440.0, 1.0}}, 440.0, 0.75},
        // 2048 points: bins of 21.5 Hz, the 20 Hz window falls to one bin.
        {"short range", 44100, 2048, {{1000.0, 1.0}}, 1000.0, 21.6},
        {"quiet", 44100, 44100, {{440.0, 1e-5}}, 440.08, 0.005},
    };
    for (const auto& c : cases) {
        const std::vector<double> samples = PitchTestSignal(c.rate, c.frames, c.partials);
        EXPECT_NEAR(DetectPitchInSamples(samples.data(), c.frames, c.rate), c.expected, c.tolerance) << c.name;
    }
}

TEST(PitchDetection, NothingFoundInSilenceOrWithoutSamples)
{
    const std::vector<double> silence(44100, 0.0);
    EXPECT_EQ(DetectPitchInSamples(silence.data(), int64_t(silence.size()), 44100), 0.0f);
    EXPECT_EQ(DetectPitchInSamples(silence.data(), 0, 44100), 0.0f);
    EXPECT_EQ(DetectPitchInSamples(silence.data(), 1, 44100), 0.0f);
    EXPECT_EQ(DetectPitchInSamples(nullptr, 100, 44100), 0.0f);

    TRetainPtr<TWave> wave = PitchTestWave(44100, {silence});
    ASSERT_TRUE(wave);
    EXPECT_EQ(DetectPitch(*wave, {0, 44099}, kStereoLeftRight), 0.0f);
    EXPECT_EQ(DetectPitch(*wave, {10, 9}, kStereoLeftRight), 0.0f);
}

TEST(PitchDetection, DocumentRangeReadsAtMostItsFirstSecond)
{
    // One second of 440 Hz, then one of 1000 Hz.
    std::vector<double> samples = PitchTestSignal(44100, 44100, {{440.0, 1.0}});
    const std::vector<double> later = PitchTestSignal(44100, 44100, {{1000.0, 1.0}});
    samples.insert(samples.end(), later.begin(), later.end());
    TRetainPtr<TWave> wave = PitchTestWave(44100, {samples});
    ASSERT_TRUE(wave);

    const float firstSecond = DetectPitch(*wave, {0, 44099}, kStereoLeftRight);
    EXPECT_NEAR(firstSecond, 440.08, 0.005);
    EXPECT_EQ(DetectPitch(*wave, {0, 88199}, kStereoLeftRight), firstSecond);
    // A range that starts in the second part reads it.
    EXPECT_NEAR(DetectPitch(*wave, {44100, 88199}, kStereoLeftRight), 1000.0, 0.7);
    // The part of a range beyond the file reads as silence.
    EXPECT_NEAR(DetectPitch(*wave, {44100, 200000}, kStereoLeftRight), 1000.0, 0.7);
}

TEST(PitchDetection, FirstChannelOrMidIsAnalysed)
{
    const std::vector<double> tone = PitchTestSignal(44100, 44100, {{440.0, 0.5}});
    std::vector<double> inverted = tone;
    for (double& sample : inverted)
        sample = -sample;
    const std::vector<double> other = PitchTestSignal(44100, 44100, {{1000.0, 0.5}});
    const std::vector<double> silence(44100, 0.0);

    TRetainPtr<TWave> opposite = PitchTestWave(44100, {tone, inverted});
    ASSERT_TRUE(opposite);
    EXPECT_NEAR(DetectPitch(*opposite, {0, 44099}, kStereoLeftRight), 440.08, 0.005);
    // Mid of opposite channels is silence.
    EXPECT_EQ(DetectPitch(*opposite, {0, 44099}, kStereoMidSide), 0.0f);

    TRetainPtr<TWave> secondOnly = PitchTestWave(44100, {silence, other});
    ASSERT_TRUE(secondOnly);
    EXPECT_EQ(DetectPitch(*secondOnly, {0, 44099}, kStereoLeftRight), 0.0f);
    EXPECT_NEAR(DetectPitch(*secondOnly, {0, 44099}, kStereoMidSide), 1000.0, 0.7);
}

TEST(PitchDetection, SelectionIsRequired)
{
    TRetainPtr<TWave> wave = PitchTestWave(44100, {PitchTestSignal(44100, 22050, {{330.0, 0.8}})});
    ASSERT_TRUE(wave);
    {
        TModalScript script({TModalScript::button(QMessageBox::Ok)});
        EXPECT_EQ(DetectPitchInSelection(*wave, kStereoLeftRight), -1.0f);
        ASSERT_EQ(script.shown(), 1);
        EXPECT_EQ(script.texts.front(), QStringLiteral("Please select a range in the Audio File window."));
    }
    wave->setSelectedRange({0, 22049}, 0, BUserAction(false));
    TModalScript script;
    EXPECT_NEAR(DetectPitchInSelection(*wave, kStereoLeftRight), 330.0, 1.0);
    EXPECT_EQ(script.shown(), 0);
}

TEST(PitchDetection, InstalledHookServesTheSampleAttributesPanel)
{
    const TSampleAttributesHooks saved = SampleAttributesHooks();
    InstallPitchDetectionHooks();
    ASSERT_TRUE(SampleAttributesHooks().detectPitch);
    TRetainPtr<TWave> wave = PitchTestWave(44100, {PitchTestSignal(44100, 44100, {{440.0, 0.8}})});
    ASSERT_TRUE(wave);
    wave->setSelectedRange({0, 44099}, 0, BUserAction(false));
    EXPECT_NEAR(SampleAttributesHooks().detectPitch(*wave, 1), 440.08, 0.005);
    SampleAttributesHooks() = saved;
}
