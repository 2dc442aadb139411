#include "source/audio_process/peak_finder.h"

#include "source/wave/wave.h"
#include "tests/source/audio_process/process_test_documents.h"

#include "audio_types/layout_registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace ProcessTestDocuments;

namespace {

// A sine at a quarter of the rate, shifted by 45 degrees: every sample lies
// at 0.7071 of the amplitude, the waveform between them reaches it.
float PeakFinderQuarterRateSine(int64_t frame, float amplitude)
{
    return amplitude * float(std::sin(std::numbers::pi / 2.0 * double(frame) + std::numbers::pi / 4.0));
}

class PeakFinder : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { BuildLayoutRegistry(); }
};

} // namespace

TEST_F(PeakFinder, SamplePeaksPerChannelOfTheRange)
{
    // Channel 1 holds the file's largest magnitude at -1.0, outside the range on channel 3.
    const TRetainPtr<TWave> wave = MakeWave(4, 3000, [](int64_t frame, int32_t channel) {
        if (channel == 1 && frame == 1500)
            return -1.0f;
        if (channel == 3 && frame == 10)
            return 0.75f;
        if (channel == 2)
            return 0.0f;
        return float(frame % 100) / 400.0f;
    });
    const struct
    {
        const char* name;
        TAudioRange range;
        QList<float> peaks;
    } cases[] = {
        {"all channels", TAudioRange({0, 2999}, 0b1111), {99 / 400.0f, 1.0f, 0.0f, 0.75f}},
        {"two of four channels", TAudioRange({1000, 2999}, 0b1010), {1.0f, 99 / 400.0f}},
        {"silent channel alone", TAudioRange({0, 2999}, 0b0100), {0.0f}},
        {"a short range", TAudioRange({1450, 1460}, 0b0001), {60 / 400.0f}},
        {"empty range", TAudioRange({100, 99}, 0b1111), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPeaks(nullptr, *wave, kSamplePeakMode, c.range, 0), c.peaks);
    }
}

TEST_F(PeakFinder, TruePeakFindsTheLevelBetweenTheSamples)
{
    const TRetainPtr<TWave> wave = MakeWave(2, 8000, [](int64_t frame, int32_t channel) {
        return PeakFinderQuarterRateSine(frame, channel == 0 ? 0.5f : 0.25f);
    });
    const TAudioRange range({0, 7999}, 0b11);

    const QList<float> samplePeaks = FindPeaks(nullptr, *wave, kSamplePeakMode, range, 0);
    ASSERT_EQ(samplePeaks.size(), 2);
    EXPECT_NEAR(samplePeaks[0], 0.5 * std::numbers::sqrt2 / 2, 1e-6);

    const QList<float> truePeaks = FindPeaks(nullptr, *wave, kTruePeakMode, range, 0);
    ASSERT_EQ(truePeaks.size(), 2);
    // Four times oversampling lands within a small fraction of a dB of the amplitude.
    EXPECT_NEAR(truePeaks[0], 0.5f, 0.5f * 0.02f);
    EXPECT_NEAR(truePeaks[1], 0.25f, 0.25f * 0.02f);
    EXPECT_GT(truePeaks[0], samplePeaks[0] * 1.3f);

    const TRetainPtr<TWave> silent = MakeWave(2, 8000, [](int64_t, int32_t) { return 0.0f; });
    EXPECT_EQ(FindPeaks(nullptr, *silent, kTruePeakMode, range, 0), QList<float>({0.0f, 0.0f}));
}
